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
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "errors/error.h"
#include "platform/file_service.h"
#include "testing/file_service_contract.h"
#include "testing/new_file_contract.h"
#include "testing/system_file_place.h"

namespace penmap::platform {
namespace {

namespace fs = std::filesystem;

// This system's file services are the POSIX ones, without patience for a held lock, so
// that the refusals the tests expect come at once.
std::unique_ptr<FileService> posix_services() {
  return make_posix_file_service(kWritebackStep, std::chrono::milliseconds{0});
}
struct PosixServices : SystemFilePlace {
  PosixServices() : SystemFilePlace(posix_services()) {}
  static std::unique_ptr<FileService> make() { return posix_services(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, FileServiceContract, PosixServices);
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, NewFileContract, PosixServices);

// Each test runs in a fresh folder of its own, which is also the current directory.
class PosixFileServiceTest : public FileServiceContract<PosixServices> {};

TEST_F(PosixFileServiceTest, FolderIsNotAFile) {
  fs::create_directory("sub");
  const OpenKind kinds[] = {OpenKind::kRead, OpenKind::kWriteTruncate, OpenKind::kReadWrite,
                            OpenKind::kWriteNew};
  // For kWriteNew the system reports EEXIST, which alone would give 64; the service looks again,
  // finds a folder and raises 75 instead.
  for (const OpenKind kind : kinds)
    EXPECT_EQ(error_of([&] { files_.open("sub", kind); }), 75) << static_cast<int>(kind);
  EXPECT_EQ(error_of([&] { files_.remove("sub"); }), 75);
  EXPECT_FALSE(files_.is_file("sub"));
  EXPECT_TRUE(fs::is_directory("sub"));
}

// A file without write modes in a writable folder is still replaced and deleted, as POSIX
// tools do: it bears no read-only mark.
TEST_F(PosixFileServiceTest, FileWithoutWriteModesIsNotReadOnly) {
  put("f", "data");
  put("g", "new");
  fs::permissions("f", fs::perms::owner_read);
  EXPECT_FALSE(files_.is_read_only("f"));
  // Renaming over f needs write access to the folder, not to f, so the owner_read mode set above
  // does not stop it.
  files_.replace("g", "f");
  EXPECT_EQ(get("f"), "new");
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
  // Binding to a relative path makes the socket's entry in the test's folder, where the loop below
  // finds it by name.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const std::string name : {"fifo", "socket", "/dev/null", "/dev/zero"}) {
    for (const OpenKind kind : {OpenKind::kRead, OpenKind::kWriteTruncate, OpenKind::kReadWrite}) {
      EXPECT_EQ(error_of([&] { files_.open(name, kind); }), 75)
          << name << " " << static_cast<int>(kind);
    }
    // O_EXCL refuses an existing entry before its type is looked at, hence 64 and not 75.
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
  // The link's target does not exist, so a check that followed links would miss it.
  fs::create_symlink("missing", "dangling");
  for (const char* name : {"f", "sub", "link", "dangling"})
    EXPECT_TRUE(files_.exists(name)) << name;
  EXPECT_FALSE(files_.exists("missing"));
  // A lead byte without its second byte does not convert; exists answers false for such a name
  // where open would raise an error.
  EXPECT_FALSE(files_.exists("\x81"));  // not code page 932
}

TEST_F(PosixFileServiceTest, CopyPermissionsGivesThePermissionBits) {
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
    put("old", "o");
    put("new", "n");
    fs::permissions("old", mode);
    // Set anew in each pass to a mode that none of the three equals, so a copy that did nothing
    // would fail.
    fs::permissions("new", fs::perms(0644));
    files_.copy_permissions("old", "new");
    EXPECT_EQ(fs::status("new").permissions(), mode);
  }
}

TEST_F(PosixFileServiceTest, SyncsFilesAndFolders) {
  auto file = files_.open("f", OpenKind::kWriteNew);
  file->write_at(0, "abc", 3);
  file->sync();
  files_.sync_folder_of("f");
  fs::create_directory("sub");
  // The file g need not exist: only the part before the last slash is opened and synced.
  files_.sync_folder_of("sub/g");
  EXPECT_EQ(error_of([&] { files_.sync_folder_of("nofolder/g"); }), 63);
  EXPECT_EQ(get("f"), "abc");
}

TEST_F(PosixFileServiceTest, FullPath) {
  const std::string cwd = fs::current_path().string();
  const std::string parent = fs::current_path().parent_path().string();
  // Paths are worked out from the text alone, so a, b and x need not exist. In "/x//y/../z/" the
  // empty parts drop out and ".." takes y away, leaving "/x/z"; at the root ".." has nothing to
  // take.
  const std::pair<std::string, std::string> cases[] = {
      {"a/./b/../c", cwd + "/a/c"},
      {"f", cwd + "/f"},
      {"../f", parent + "/f"},
      {"/x//y/../z/", "/x/z"},
      {"/../..", "/"},
      {kStandardDefName, cwd + "/" + kStandardDefName},
  };
  for (const auto& [name, full] : cases) EXPECT_EQ(files_.full_path(name), full) << name;
}

TEST_F(PosixFileServiceTest, FullPathOfFolderNotInCodePage932) {
  // The euro sign has no code page 932 form, so a full path through this folder cannot be given.
  // An absolute name does not use the current directory and still works.
  fs::create_directory("€");
  fs::current_path("€");
  EXPECT_EQ(files_.full_path("f"), std::nullopt);
  EXPECT_EQ(files_.full_path("/tmp/f"), "/tmp/f");
}

// Unmounts the file system mounted on a folder when it goes.
struct Unmount {
  std::string folder;
  ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
};

// Mounts a 64k tmpfs on the new folder name; returns why it cannot, or nothing.
std::optional<std::string> mount_small_tmpfs(const char* name) {
  if (::geteuid() != 0) return "needs root to mount a small tmpfs";
  fs::create_directory(name);
  if (::mount("tmpfs", name, "tmpfs", 0, "size=64k") != 0)
    return "cannot mount a 64k tmpfs here (errno " + std::to_string(errno) + ")";
  return std::nullopt;
}

TEST_F(PosixFileServiceTest, DiskFullIs67) {
  if (const auto why = mount_small_tmpfs("small")) GTEST_SKIP() << *why;
  const Unmount unmount{(place_.folder() / "small").string()};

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

// A move onto another file system is "not the same device", never an internal error; the
// file stays where it was.
TEST_F(PosixFileServiceTest, MoveToAnotherDeviceIs72) {
  if (const auto why = mount_small_tmpfs("other")) GTEST_SKIP() << *why;
  const Unmount unmount{(place_.folder() / "other").string()};
  put("f", "abc");
  EXPECT_EQ(error_of([&] { files_.replace("f", "other/f"); }), 72);
  EXPECT_EQ(get("f"), "abc");
  EXPECT_FALSE(files_.exists("other/f"));
}

}  // namespace
}  // namespace penmap::platform
