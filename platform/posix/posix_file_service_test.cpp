#include "platform/posix/posix_file_service.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"

namespace penmap::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kStandardDef[] = "\x95\x57\x8f\x80\x90\x46\x91\xbe.def";  // 標準色太.def

// Each test runs in a fresh folder of its own, which is also the current directory.
class PosixFileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "penmap-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(folder_);
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The file's bytes, or nullopt when it does not exist.
  static std::optional<std::string> get(const std::string& name) {
    if (!fs::exists(name)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The error number an operation raises, or 0.
  template <typename F>
  static int error_of(F&& operation) {
    try {
      operation();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }

  fs::path folder_;
  fs::path old_cwd_;
  PosixFileService files_;
};

TEST_F(PosixFileServiceTest, CodePage932NamesAreUtf8OnDisk) {
  files_.open(kStandardDef, OpenKind::kWriteNew);
  files_.open("\x95\x5c.txt", OpenKind::kWriteNew);  // 表.txt: its second byte is 0x5C
  std::set<std::string> listed;
  for (const auto& entry : fs::directory_iterator(".")) listed.insert(entry.path().filename());
  EXPECT_EQ(listed, (std::set<std::string>{"標準色太.def", "表.txt"}));
  EXPECT_TRUE(files_.is_file(kStandardDef));
}

TEST_F(PosixFileServiceTest, NameNotInCodePage932) {
  put("a", "x");
  const std::string bad_names[] = {"\x81", std::string("a\0b", 3)};
  for (const auto& bad : bad_names) {
    EXPECT_EQ(error_of([&] { files_.open(bad, OpenKind::kRead); }), 55);
    EXPECT_EQ(error_of([&] { files_.open(bad, OpenKind::kWriteNew); }), 55);
    EXPECT_EQ(error_of([&] { files_.remove(bad); }), 55);
    EXPECT_EQ(error_of([&] { files_.rename("a", bad); }), 55);
    EXPECT_FALSE(files_.is_file(bad));
    EXPECT_EQ(files_.identity(bad), "");
    EXPECT_EQ(files_.full_path(bad), std::nullopt);
  }
  EXPECT_EQ(get("a"), "x");
}

TEST_F(PosixFileServiceTest, OpenKinds) {
  struct Case {
    OpenKind kind;
    bool exists;  // the file holds "hello" beforehand
    int error;
    std::optional<std::string> after;  // the file's bytes after open and close
  };
  const Case cases[] = {
      {OpenKind::kRead, true, 0, "hello"},      {OpenKind::kRead, false, 63, std::nullopt},
      {OpenKind::kWriteTruncate, true, 0, ""},  {OpenKind::kWriteTruncate, false, 0, ""},
      {OpenKind::kReadWrite, true, 0, "hello"}, {OpenKind::kReadWrite, false, 0, ""},
      {OpenKind::kWriteNew, true, 64, "hello"}, {OpenKind::kWriteNew, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " exists=" << c.exists);
    fs::remove("f");
    if (c.exists) put("f", "hello");
    EXPECT_EQ(error_of([&] {
                auto file = files_.open("f", c.kind);
                EXPECT_EQ(file->size(), c.after ? c.after->size() : 0);
              }),
              c.error);
    EXPECT_EQ(get("f"), c.after);
  }
}

TEST_F(PosixFileServiceTest, ReadsAndWritesAtOffsets) {
  auto file = files_.open("f", OpenKind::kReadWrite);
  file->write_at(0, "abc", 3);
  file->write_at(5, "XY", 2);  // past the end: the gap reads as NULs
  file->write_at(1, "B", 1);
  EXPECT_EQ(file->size(), 7u);
  char buffer[16] = {};
  ASSERT_EQ(file->read_at(0, buffer, sizeof buffer), 7u);
  EXPECT_EQ(std::string(buffer, 7), std::string("aBc\0\0XY", 7));
  EXPECT_EQ(file->read_at(6, buffer, 4), 1u);
  EXPECT_EQ(buffer[0], 'Y');
  EXPECT_EQ(file->read_at(7, buffer, 4), 0u);
  EXPECT_EQ(get("f"), std::string("aBc\0\0XY", 7));  // nothing held back
}

TEST_F(PosixFileServiceTest, SecondWriterIsRefusedAndReaderAllowed) {
  const OpenKind writers[] = {OpenKind::kWriteTruncate, OpenKind::kReadWrite, OpenKind::kWriteNew};
  for (const OpenKind first : writers) {
    SCOPED_TRACE(static_cast<int>(first));
    fs::remove("f");
    if (first != OpenKind::kWriteNew) put("f", "old");
    {
      auto holder = files_.open("f", first);
      holder->write_at(0, "hello", 5);
      EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kWriteTruncate); }), 75);
      EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kReadWrite); }), 75);
      EXPECT_EQ(get("f"), "hello");  // the refused writer did not empty it

      auto reader = files_.open("f", OpenKind::kRead);
      char buffer[8];
      EXPECT_EQ(std::string(buffer, reader->read_at(0, buffer, sizeof buffer)), "hello");
    }
    // Closing the first writer releases the file.
    EXPECT_EQ(error_of([&] { files_.open("f", OpenKind::kWriteTruncate); }), 0);
  }
}

TEST_F(PosixFileServiceTest, FolderIsNotAFile) {
  fs::create_directory("sub");
  const OpenKind kinds[] = {OpenKind::kRead, OpenKind::kWriteTruncate, OpenKind::kReadWrite,
                            OpenKind::kWriteNew};
  for (const OpenKind kind : kinds)
    EXPECT_EQ(error_of([&] { files_.open("sub", kind); }), 75) << static_cast<int>(kind);
  EXPECT_EQ(error_of([&] { files_.remove("sub"); }), 75);
  EXPECT_FALSE(files_.is_file("sub"));
  EXPECT_TRUE(fs::is_directory("sub"));
}

// A FIFO, a device or a socket is refused at once, never waited on (a FIFO without a writer
// would hold a blocking open for good); only a new file's kind is "already there".
TEST_F(PosixFileServiceTest, OnlyDiskFilesAreOpenedAndOpeningNeverWaits) {
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "socket");
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const std::string name : {"fifo", "socket", "/dev/null", "/dev/zero"}) {
    for (const OpenKind kind : {OpenKind::kRead, OpenKind::kWriteTruncate, OpenKind::kReadWrite}) {
      EXPECT_EQ(error_of([&] { files_.open(name, kind); }), 75)
          << name << " " << static_cast<int>(kind);
    }
    EXPECT_EQ(error_of([&] { files_.open(name, OpenKind::kWriteNew); }), 64) << name;
    EXPECT_FALSE(files_.is_file(name)) << name;
    EXPECT_TRUE(files_.exists(name)) << name;
  }
  ::close(sock);
  // A disk file opened through the same path reads and writes as ever.
  put("f", "abc");
  auto file = files_.open("f", OpenKind::kReadWrite);
  char buffer[3];
  EXPECT_EQ(file->read_at(0, buffer, 3), 3u);
  file->write_at(3, "d", 1);
  EXPECT_EQ(get("f"), "abcd");
}

TEST_F(PosixFileServiceTest, ExistsDoesNotFollowLinks) {
  put("f", "x");
  fs::create_directory("sub");
  fs::create_symlink("f", "link");
  fs::create_symlink("missing", "dangling");
  for (const char* name : {"f", "sub", "link", "dangling"})
    EXPECT_TRUE(files_.exists(name)) << name;
  EXPECT_FALSE(files_.exists("missing"));
  EXPECT_FALSE(files_.exists("\x81"));  // not code page 932
}

TEST_F(PosixFileServiceTest, SyncsFilesAndFolders) {
  auto file = files_.open("f", OpenKind::kWriteNew);
  file->write_at(0, "abc", 3);
  file->sync();
  files_.sync_folder_of("f");
  fs::create_directory("sub");
  files_.sync_folder_of("sub/g");
  EXPECT_EQ(error_of([&] { files_.sync_folder_of("nofolder/g"); }), 63);
  EXPECT_EQ(get("f"), "abc");
}

TEST_F(PosixFileServiceTest, Remove) {
  put("f", "x");
  files_.remove("f");
  EXPECT_FALSE(files_.is_file("f"));
  EXPECT_EQ(error_of([&] { files_.remove("f"); }), 63);
  EXPECT_EQ(error_of([&] { files_.remove("nofolder/f"); }), 63);
}

TEST_F(PosixFileServiceTest, Rename) {
  struct Case {
    const char* from;
    const char* to;
    int error;
    std::optional<std::string> from_after, to_after;
  };
  const Case cases[] = {
      {"a", "c", 0, std::nullopt, "A"},
      {"a", "b", 64, "A", "B"},  // an existing target is never replaced
      {"missing", "c", 63, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    for (const char* name : {"a", "b", "c"}) fs::remove(name);
    put("a", "A");
    put("b", "B");
    EXPECT_EQ(error_of([&] { files_.rename(c.from, c.to); }), c.error);
    EXPECT_EQ(get(c.from), c.from_after);
    EXPECT_EQ(get(c.to), c.to_after);
  }
}

TEST_F(PosixFileServiceTest, RenameKeepsCodePage932Names) {
  put("kuv_temp.pt", "data");
  files_.rename("kuv_temp.pt", kStandardDef);
  EXPECT_EQ(get("標準色太.def"), "data");
}

TEST(ErrorFromErrnoTest, MapsToToolErrors) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 63},      {ENOTDIR, 63},      {EACCES, 75}, {EPERM, 75},
      {EISDIR, 75},      {EROFS, 75},        {EBUSY, 75},  {ETXTBSY, 75},
      {EWOULDBLOCK, 75}, {EEXIST, 64},       {ENOSPC, 67}, {EDQUOT, 67},
      {EFBIG, 67},       {EIO, 67},          {EMFILE, 66}, {ENFILE, 66},
      {ENOMEM, 7},       {ENAMETOOLONG, 55}, {ELOOP, 55},  {EILSEQ, 55},
      {EINVAL, 5},       {EXDEV, 27},        {0, 27},
  };
  for (const auto& [errno_value, number] : cases)
    EXPECT_EQ(error_from_errno(errno_value), number) << errno_value;
}

TEST_F(PosixFileServiceTest, FullPath) {
  const std::string cwd = fs::current_path().string();
  const std::string parent = fs::current_path().parent_path().string();
  const std::pair<std::string, std::string> cases[] = {
      {"a/./b/../c", cwd + "/a/c"}, {"f", cwd + "/f"}, {"../f", parent + "/f"},
      {"/x//y/../z/", "/x/z"},      {"/../..", "/"},   {kStandardDef, cwd + "/" + kStandardDef},
  };
  for (const auto& [name, full] : cases) EXPECT_EQ(files_.full_path(name), full) << name;
}

TEST_F(PosixFileServiceTest, FullPathOfFolderNotInCodePage932) {
  fs::create_directory("€");
  fs::current_path("€");
  EXPECT_EQ(files_.full_path("f"), std::nullopt);
  EXPECT_EQ(files_.full_path("/tmp/f"), "/tmp/f");
}

TEST_F(PosixFileServiceTest, Identity) {
  put("a", "x");
  put("b", "x");
  fs::create_directory("sub");
  EXPECT_NE(files_.identity("a"), "");
  EXPECT_EQ(files_.identity("a"), files_.identity("sub/../a"));
  EXPECT_NE(files_.identity("a"), files_.identity("b"));
  EXPECT_EQ(files_.identity("missing"), "");
}

// Unmounts the file system mounted on a folder when it goes.
struct Unmount {
  std::string folder;
  ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
};

TEST_F(PosixFileServiceTest, DiskFullIs67) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  fs::create_directory("small");
  if (::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a 64k tmpfs here (errno " << errno << ")";
  const Unmount unmount{(folder_ / "small").string()};

  auto file = files_.open("small/big", OpenKind::kWriteNew);
  const std::string block(4096, 'x');
  std::uint64_t offset = 0;
  int error = 0;
  for (int i = 0; i < 1000 && error == 0; ++i) {
    error = error_of([&] { file->write_at(offset, block.data(), block.size()); });
    offset += block.size();
  }
  EXPECT_EQ(error, 67);
  EXPECT_LE(offset, 128u * 1024u);
}

}  // namespace
}  // namespace penmap::platform
