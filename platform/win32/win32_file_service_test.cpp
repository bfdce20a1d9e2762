#include "platform/win32/win32_file_service.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/other_program_testing.h"
#include "testing/error_of.h"
#include "testing/file_service_contract.h"
#include "text/text_file.h"

namespace penmap::platform {
namespace {

namespace fs = std::filesystem;

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FileServiceContract, Win32FileService);

class Win32FileServiceTest : public FileServiceContract<Win32FileService> {
 protected:
  // The folder's full path as the file service gives it, with a backslash at the end.
  static std::string cwd() { return fs::current_path().string() + "\\"; }
};

// Other programs meet the tool's sharing: while the tool writes a file they cannot write
// it, and they can read it when they let others write.
TEST_F(Win32FileServiceTest, WriterOfTheToolLetsOtherProgramsOnlyRead) {
  const OpenKind writers[] = {OpenKind::kWriteTruncate, OpenKind::kReadWrite, OpenKind::kWriteNew};
  for (const OpenKind kind : writers) {
    SCOPED_TRACE(static_cast<int>(kind));
    fs::remove("f");
    auto holder = files_.open("f", kind);
    holder->write_at(0, "hello", 5);
    EXPECT_EQ(OtherProgram(L"f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).error(),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(OtherProgram(L"f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).error(), 0u);
  }
}

TEST_F(Win32FileServiceTest, FileAnotherProgramWritesRefusesWritersNotReaders) {
  put("f", "data");
  const OtherProgram writer(L"f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_EQ(writer.error(), 0u);
  EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kWriteTruncate); }), 75);
  EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kReadWrite); }), 75);
  EXPECT_EQ(get("f"), "data");
  EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kRead); }), 0);
}

TEST_F(Win32FileServiceTest, ReadOnlyFileIsRefusedToWriters) {
  put("f", "data");
  ASSERT_TRUE(SetFileAttributesW(L"f", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kWriteTruncate); }), 75);
  EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kReadWrite); }), 75);
  EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kRead); }), 0);
  EXPECT_EQ(error_of([&] { files_.remove("f"); }), 75);
  EXPECT_TRUE(files_.is_read_only("f"));
  EXPECT_TRUE(files_.is_read_only("F"));
  EXPECT_EQ(get("f"), "data");
  SetFileAttributesW(L"f", FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(files_.is_read_only("f"));
}

TEST_F(Win32FileServiceTest, FoldersAndDevicesAreNoFiles) {
  fs::create_directory("sub");
  const OpenKind kinds[] = {OpenKind::kRead, OpenKind::kWriteTruncate, OpenKind::kReadWrite,
                            OpenKind::kWriteNew};
  for (const char* name : {"sub", "NUL", "nul", "CON", "COM1", "con.txt"}) {
    for (const OpenKind kind : kinds) {
      EXPECT_EQ(error_of([&] { files_.open(name, kind); }), 75)
          << name << " " << static_cast<int>(kind);
    }
    EXPECT_FALSE(files_.is_file(name)) << name;
  }
  EXPECT_EQ(error_of([&] { files_.remove("sub"); }), 75);
  EXPECT_TRUE(fs::is_directory("sub"));
}

TEST_F(Win32FileServiceTest, Exists) {
  put("f", "x");
  fs::create_directory("sub");
  EXPECT_TRUE(files_.exists("f"));
  EXPECT_TRUE(files_.exists("F"));
  EXPECT_TRUE(files_.exists("sub"));
  EXPECT_FALSE(files_.exists("missing"));
}

TEST_F(Win32FileServiceTest, FolderSyncHasNothingToDo) {
  files_.sync_folder_of("f");
  files_.sync_folder_of("nofolder\\g");
}

TEST_F(Win32FileServiceTest, RenameOntoAnExistingNameWhateverTheCase) {
  put("a", "A");
  put("b", "B");
  EXPECT_EQ(error_of([&] { files_.rename("a", "B"); }), 64);
  EXPECT_EQ(get("a"), "A");
  EXPECT_EQ(get("b"), "B");
}

TEST_F(Win32FileServiceTest, FullPath) {
  const std::string here = cwd();
  const std::string parent = fs::current_path().parent_path().string() + "\\";
  const std::pair<std::string, std::string> cases[] = {
      {"a\\.\\b\\..\\c", here + "a\\c"},
      {"a/b", here + "a\\b"},
      {"f", here + "f"},
      {"..\\f", parent + "f"},
      {"Z:\\x\\\\y\\..\\z", "Z:\\x\\z"},
      {kStandardDefName, here + kStandardDefName},
  };
  for (const auto& [name, full] : cases) EXPECT_EQ(files_.full_path(name), full) << name;
}

TEST_F(Win32FileServiceTest, IdentityIgnoresLetterCase) {
  put("a", "x");
  put("b", "x");
  fs::create_directory("sub");
  EXPECT_NE(files_.identity("a"), "");
  EXPECT_EQ(files_.identity("a"), files_.identity("A"));
  EXPECT_EQ(files_.identity("a"), files_.identity("sub\\..\\a"));
  EXPECT_EQ(files_.identity("a"), files_.identity(*files_.full_path("a")));
  EXPECT_NE(files_.identity("a"), files_.identity("b"));
  EXPECT_EQ(files_.identity("missing"), "");
}

// The text layer on these services: a file open under a number is neither deleted nor
// renamed, whatever the letter case of the name it is given by.
TEST_F(Win32FileServiceTest, OpenFileIsNotDeletedOrRenamedWhateverTheCase) {
  put("kuv_temp.pt", "data");
  text::TextFiles text_files(files_);
  text_files.open("kuv_temp.pt", text::Mode::kInput, 1);
  for (const char* name : {"kuv_temp.pt", "KUV_TEMP.PT", "Kuv_Temp.pt", ".\\KUV_temp.pt"}) {
    EXPECT_EQ(error_of([&] { text_files.remove(name); }), 52) << name;
    EXPECT_EQ(error_of([&] { text_files.rename(name, "x"); }), 52) << name;
  }
  text_files.close(1);
  text_files.rename("KUV_TEMP.PT", "x");
  EXPECT_EQ(get("x"), "data");
}

}  // namespace
}  // namespace penmap::platform
