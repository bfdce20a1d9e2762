#include "platform/win32/win32_file_service.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/other_program_testing.h"
#include "testing/error_of.h"
#include "testing/file_service_contract.h"
#include "testing/new_file_contract.h"
#include "testing/system_file_place.h"

// The status of the last failed system call, finer than its error code (ntdll).
extern "C" __declspec(dllimport) LONG NTAPI RtlGetLastNtStatus();

namespace penmap::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);

// The services without patience for held files, so that the refusals the tests expect come
// at once; the patience has tests of its own below.
struct PromptWin32Services : SystemFilePlace {
  PromptWin32Services() : SystemFilePlace(make_win32_file_service(milliseconds{0})) {}
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FileServiceContract, PromptWin32Services);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, NewFileContract, PromptWin32Services);

class Win32FileServiceTest : public FileServiceContract<PromptWin32Services> {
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

// Beside the contract's identities: the letter case, the Windows separator and the full path
// name the same file.
TEST_F(Win32FileServiceTest, IdentityIgnoresLetterCase) {
  put("a", "x");
  fs::create_directory("sub");
  EXPECT_NE(files_.identity("a"), "");
  EXPECT_EQ(files_.identity("a"), files_.identity("A"));
  EXPECT_EQ(files_.identity("a"), files_.identity("sub\\..\\a"));
  EXPECT_EQ(files_.identity("a"), files_.identity(*files_.full_path("a")));
}

// The system's own answer for a file or folder: its identity and its version as the service
// writes them, from GetFileInformationByHandle.
std::pair<std::string, std::string> answer_of(const wchar_t* name) {
  const HANDLE h = CreateFileW(name, FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool told = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!told) return {};
  const auto u64 = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  const std::string identity = std::to_string(info.dwVolumeSerialNumber) + ":" +
                               std::to_string(u64(info.nFileIndexHigh, info.nFileIndexLow));
  return {identity, identity + ":" + std::to_string(u64(info.nFileSizeHigh, info.nFileSizeLow)) +
                        ":" +
                        std::to_string(u64(info.ftLastWriteTime.dwHighDateTime,
                                           info.ftLastWriteTime.dwLowDateTime))};
}

// Identities and versions are the texts the system's answer for the file gives, by name and
// by an open file, whether the volume's serial number was asked or kept from an earlier call;
// and the run lock is the mutex other runs name from that answer for the folder.
TEST_F(Win32FileServiceTest, IdentitiesVersionsAndTheRunLockAreTheSystemsAnswer) {
  put("f", "data");
  fs::create_directory("sub");
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(files_.identity("f"), answer_of(L"f").first);
    EXPECT_EQ(files_.version("f"), answer_of(L"f").second);
    EXPECT_EQ(files_.open("f", OpenKind::kRead)->version(), answer_of(L"f").second);
    EXPECT_EQ(files_.identity("sub"), answer_of(L"sub").first);
  }
  const std::string name = "Global\\penmap-run-" + answer_of(L".").first;
  const auto lock = files_.lock_folder_of("f");
  ASSERT_TRUE(lock && lock->holds());
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, std::wstring(name.begin(), name.end()).c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(mutex);
}

// A file open for reading is neither deleted nor moved, whatever the letter case of the name
// it is given by, until it is let go.
TEST_F(Win32FileServiceTest, FileOpenForReadingIsNotDeletedOrMovedWhateverTheCase) {
  put("kuv_temp.pt", "data");
  auto in = files_.open("kuv_temp.pt", OpenKind::kRead);
  for (const char* name : {"kuv_temp.pt", "KUV_TEMP.PT", "Kuv_Temp.pt", ".\\KUV_temp.pt"}) {
    EXPECT_EQ(error_of([&] { files_.remove(name); }), 75) << name;
    EXPECT_EQ(error_of([&] { files_.replace(name, "x"); }), 75) << name;
  }
  in.reset();
  files_.replace("KUV_TEMP.PT", "x");
  EXPECT_EQ(get("x"), "data");
}

TEST(HeldFileWaits, GrowUntilTheyAddUpToThePatience) {
  EXPECT_EQ(held_file_waits(kHeldFilePatience),
            (std::vector<milliseconds>{milliseconds{10}, milliseconds{20}, milliseconds{40},
                                       milliseconds{80}, milliseconds{160}, milliseconds{320},
                                       milliseconds{640}, milliseconds{730}}));
  EXPECT_TRUE(held_file_waits(milliseconds{0}).empty());
}

// A call on a held file, and the files f and g after it (nullopt: gone).
struct HeldCall {
  const char* name;
  std::function<void()> call;
  std::optional<std::string> f_after, g_after;
};

// Each call that meets a file another program holds without sharing is tried again until
// the file is let go, and then does its work.
TEST_F(Win32FileServiceTest, HeldFileIsTriedAgainUntilItIsLetGo) {
  const auto patient = make_win32_file_service();
  const HeldCall cases[] = {
      {"open to read", [&] { patient->open("f", OpenKind::kRead); }, "F", "G"},
      {"open to write", [&] { patient->open("f", OpenKind::kWriteTruncate); }, "", "G"},
      {"replace", [&] { patient->replace("f", "g"); }, std::nullopt, "F"},
      {"remove", [&] { patient->remove("f"); }, std::nullopt, "G"},
  };
  for (const HeldCall& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"f", "g"}) fs::remove(name);
    put("f", "F");
    put("g", "G");
    std::optional<OtherProgram> holder(std::in_place, L"f", GENERIC_READ, 0);
    ASSERT_EQ(holder->error(), 0u);
    std::thread release([&] {
      std::this_thread::sleep_for(milliseconds{300});
      holder.reset();
    });
    const auto start = steady_clock::now();
    EXPECT_EQ(error_of(c.call), 0);
    const auto waited = steady_clock::now() - start;
    release.join();
    EXPECT_GE(waited, milliseconds{250});
    EXPECT_EQ(get("f"), c.f_after);
    EXPECT_EQ(get("g"), c.g_after);
  }
}

// Held for good: after the waits the call fails with the error it fails with at once
// without them, and the file is as it was.
TEST_F(Win32FileServiceTest, FileHeldForGoodFailsAfterTheWaits) {
  const auto patient = make_win32_file_service();
  put("f", "F");
  {
    const OtherProgram holder(L"f", GENERIC_READ, 0);
    ASSERT_EQ(holder.error(), 0u);
    const auto start = steady_clock::now();
    EXPECT_EQ(error_of([&] { patient->open("f", OpenKind::kReadWrite); }), 75);
    EXPECT_GE(steady_clock::now() - start, kHeldFilePatience - milliseconds{50});
    EXPECT_EQ(error_of([&] { files_.remove("f"); }), error_of([&] { patient->remove("f"); }));
  }
  EXPECT_EQ(get("f"), "F");
}

// The third reason to try a call again, a part of the file locked by another program
// (LockFileEx), has no test here: such a lock bars reading and writing those bytes, never the
// opens, replaces and deletes that are tried again, and Wine does not even bar the
// reads and writes.

// A file deleted while another program still holds it open: its name stays until that
// program lets go, and Windows refuses to open it or to replace it
// (access denied, delete pending) rather than refuse the holder's delete.
class DeletedWhileHeld {
 public:
  explicit DeletedWhileHeld(const std::wstring& name)
      : holder_(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) {
    // Deleted as a program of before Windows 10 deletes: the name goes with the last handle.
    const HANDLE deleter =
        CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FILE_DISPOSITION_INFO gone{.DeleteFile = TRUE};
    deleted_ = holder_.error() == 0 && deleter != INVALID_HANDLE_VALUE &&
               SetFileInformationByHandle(deleter, FileDispositionInfo, &gone, sizeof gone);
    if (deleter != INVALID_HANDLE_VALUE) CloseHandle(deleter);
  }
  bool deleted() const { return deleted_; }

 private:
  OtherProgram holder_;
  bool deleted_ = false;
};

// Whether this system refuses a file pending deletion as Windows does. Wine does not: it
// opens and replaces the name as any other until the holder lets go.
bool refuses_delete_pending() {
  fs::remove("probe");
  std::ofstream("probe") << "P";
  const DeletedWhileHeld held(L"probe");
  const HANDLE h = CreateFileW(L"probe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return held.deleted() && h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
         RtlGetLastNtStatus() == kStatusDeletePending;
}

// A name pending deletion is held for a moment: the call that makes a file under it waits
// for the holder to let go and then does its work; held for good, it fails after the waits
// with the error it fails with at once.
TEST_F(Win32FileServiceTest, NamePendingDeletionIsWaitedFor) {
  if (!refuses_delete_pending()) GTEST_SKIP() << "this system keeps no name pending deletion";
  const auto patient = make_win32_file_service();
  const HeldCall cases[] = {
      {"open a new file", [&] { patient->open("f", OpenKind::kWriteNew); }, "", "G"},
      {"open to write", [&] { patient->open("f", OpenKind::kWriteTruncate); }, "", "G"},
      {"replace it", [&] { patient->replace("g", "f"); }, "G", std::nullopt},
  };
  for (const HeldCall& c : cases) {
    for (const bool let_go : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (let_go ? ", let go" : ", held for good"));
      for (const char* name : {"f", "g"}) fs::remove(name);
      put("f", "F");
      put("g", "G");
      std::optional<DeletedWhileHeld> held(std::in_place, L"f");
      ASSERT_TRUE(held->deleted());
      std::thread release([&] {
        if (!let_go) return;
        std::this_thread::sleep_for(milliseconds{300});
        held.reset();
      });
      const auto start = steady_clock::now();
      const int error = error_of(c.call);
      const auto waited = steady_clock::now() - start;
      release.join();
      held.reset();
      if (let_go) {
        EXPECT_EQ(error, 0);
        EXPECT_GE(waited, milliseconds{250});
        EXPECT_EQ(get("f"), c.f_after);
        EXPECT_EQ(get("g"), c.g_after);
      } else {
        EXPECT_EQ(error, 75);
        EXPECT_GE(waited, kHeldFilePatience - milliseconds{50});
        EXPECT_EQ(get("f"), std::nullopt);
        EXPECT_EQ(get("g"), "G");
      }
    }
  }
}

// Other refusals are not waited for: a read-only file, a folder, a missing file.
TEST_F(Win32FileServiceTest, OtherRefusalsAreNotTriedAgain) {
  const auto patient = make_win32_file_service();
  put("ro", "R");
  ASSERT_TRUE(SetFileAttributesW(L"ro", FILE_ATTRIBUTE_READONLY));
  fs::create_directory("folder");
  const auto start = steady_clock::now();
  EXPECT_EQ(error_of([&] { patient->remove("ro"); }), 75);
  EXPECT_EQ(error_of([&] { patient->open("folder", OpenKind::kRead); }), 75);
  EXPECT_EQ(error_of([&] { patient->open("missing", OpenKind::kRead); }), 63);
  EXPECT_EQ(error_of([&] { patient->replace("missing", "x"); }), 63);
  EXPECT_LT(steady_clock::now() - start, kHeldFilePatience);
  SetFileAttributesW(L"ro", FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace penmap::platform
