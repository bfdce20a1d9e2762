// The settings file and the default definition file on a real disk: links, permission bits
// and group, and what stands under the names of a store's new files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kMine = "mine.def";

void put_run_files(const Folder& dir) {
  dir.write("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 0\r\n");
  dir.write("kuv_temp.txt", kHeader);
  dir.write(kMine, "7 3\r\n");
}

// A settings file that is a link stays a link and the settings stay where the user keeps
// them: a symbolic link's file is replaced beside itself, a hard-linked file written in place.
TEST(SettingsFileOnDisk, LinkIsWrittenThrough) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    Folder dir, elsewhere;
    put_run_files(dir);
    elsewhere.write("kept.cfg", settings(kMine, " 1 "));
    const std::string kept = elsewhere.path() + "/kept.cfg";
    const std::string cfg = dir.path() + "/Penmap.cfg";
    if (symbolic) {
      fs::create_symlink(kept, cfg);
    } else {
      fs::create_hard_link(kept, cfg);
    }
    struct stat before {};
    ASSERT_EQ(::stat(kept.c_str(), &before), 0);
    const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 0\r\n\x1a");
    EXPECT_EQ(elsewhere.read("kept.cfg"), settings(kMine, " 2 "));
    struct stat after {};
    ASSERT_EQ(::stat(kept.c_str(), &after), 0);
    // A file of its own, moved over the old one in one step; in place, the same file.
    EXPECT_EQ(after.st_ino != before.st_ino, symbolic);
    if (symbolic) {
      EXPECT_TRUE(fs::is_symlink(cfg));
    } else {
      EXPECT_TRUE(fs::equivalent(cfg, kept));
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt",
                                                     kMine, kDefName}));
  }
}

TEST(SettingsFileOnDisk, KeepsItsPermissionBits) {
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0666)}) {
    Folder dir;
    put_run_files(dir);
    dir.write("Penmap.cfg", settings(kMine, " 1 "));
    fs::permissions(dir.path() + "/Penmap.cfg", mode);
    const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("Penmap.cfg"), settings(kMine, " 2 "));
    EXPECT_EQ(fs::status(dir.path() + "/Penmap.cfg").permissions(), mode);
  }
}

// A new file of the settings' own that no live process holds is a killed store's: it goes.
// One that a live store holds (a second start at the same moment), a folder or a link under
// such a name, and a user's file named like one ("Penmap.cfg.new") are left as they are.
TEST(SettingsFileOnDisk, OnlyADeadStoresNewFileGoes) {
  const std::string pattern = "Penmap.cfg.penmap-0123456789abcdef.new";
  struct Case {
    std::string name;
    std::string file;  // in the folder
    std::string kind;  // "file", "held file", "folder", "symlink", "hard link"
    bool removed;
  } cases[] = {
      {"a killed store's new file", pattern, "file", true},
      {"a live store's new file", pattern, "held file", false},
      {"a folder", pattern, "folder", false},
      {"a symbolic link to a file elsewhere", pattern, "symlink", false},
      {"a hard link to a file elsewhere", pattern, "hard link", false},
      {"a user's file of the old new file's name", "Penmap.cfg.new", "file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir, elsewhere;
    put_run_files(dir);
    dir.write("Penmap.cfg", settings(kMine, " 1 "));
    elsewhere.write("victim", "not the program's");
    const std::string taken = dir.path() + "/" + c.file;
    int holder = -1;
    if (c.kind == "file" || c.kind == "held file") {
      dir.write(c.file, "half");
      if (c.kind == "held file") {
        holder = ::open(taken.c_str(), O_RDWR);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
      }
    } else if (c.kind == "folder") {
      fs::create_directory(taken);
    } else if (c.kind == "symlink") {
      fs::create_symlink(elsewhere.path() + "/victim", taken);
    } else {
      fs::create_hard_link(elsewhere.path() + "/victim", taken);
    }
    auto expected = snapshot(dir);
    const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
    if (holder >= 0) ::close(holder);
    ASSERT_EQ(run.status, 0) << run.err;
    expected["kuv_temp.pt"] = "/\t 1 2 3 4 5 7 6 7 0\r\n\x1a";
    expected["kuv_temp.txt"] = kHeaderConverted;
    expected["Penmap.cfg"] = settings(kMine, " 2 ");
    expected[kDefName] = default_definition();
    if (c.removed) expected.erase(c.file);
    EXPECT_EQ(snapshot(dir), expected);
    EXPECT_EQ(elsewhere.read("victim"), "not the program's");
  }
}

// Two starts in one folder at the same moment (a double click twice): each writes the
// settings and the default definition file through new files of its own, and neither
// removes the other's: both start, and the folder holds the two files whole and nothing
// else. One shell starts both, so that they start within a moment of each other.
TEST(SettingsFileOnDisk, TwoStartsAtOnce) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Folder dir;
    put_run_files(dir);
    const std::string start = "printf 'close\\n' | '" + headless_path() + "' >/dev/null 2>&1";
    std::string both = "cd '" + dir.path() + "' || exit 1; { ";
    both += start;
    both += "; echo $? >first; } & { ";
    both += start;
    both += "; echo $? >second; }; wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    EXPECT_EQ(dir.read("first"), "0\n");
    EXPECT_EQ(dir.read("second"), "0\n");
    dir.remove("first");
    dir.remove("second");
    EXPECT_EQ(dir.read("Penmap.cfg"), settings(sjis(kDefName), " 1 "));
    EXPECT_EQ(dir.read(kDefName), default_definition());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt",
                                                     kMine, kDefName}));
    if (HasFailure()) return;
  }
}

// The default definition file is written beside itself and moved over its name: a link of
// that name is replaced by the file, never written through.
TEST(SettingsFileOnDisk, DefaultDefinitionFileLinkIsReplaced) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    Folder dir, elsewhere;
    put_run_files(dir);
    elsewhere.write("victim", "not the program's");
    const std::string def = dir.path() + "/" + kDefName;
    if (symbolic) {
      fs::create_symlink(elsewhere.path() + "/victim", def);
    } else {
      fs::create_hard_link(elsewhere.path() + "/victim", def);
    }
    const auto run = run_headless(dir, "close\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::is_symlink(def));
    EXPECT_EQ(dir.read(kDefName), default_definition());
    EXPECT_EQ(elsewhere.read("victim"), "not the program's");
    EXPECT_EQ(elsewhere.names(), std::vector<std::string>{"victim"});
  }
}

// In a folder two users share, a file the run replaces keeps its permission bits and its
// group (any group the user is in, or any for the administrator); its owner is whoever ran.
TEST(SettingsFileOnDisk, ReplacedFilesKeepTheirModeAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another group needs root here";
  const gid_t group = 65534;  // nogroup
  Folder dir;
  put_run_files(dir);
  dir.write("Penmap.cfg", settings(kMine, " 1 "));
  dir.write(kDefName, "old\r\n");
  const char* const names[] = {"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName};
  for (const char* name : names) {
    const std::string path = dir.path() + "/" + name;
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  }
  const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(kMine, " 2 "));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }
}

}  // namespace
}  // namespace penmap::e2e
