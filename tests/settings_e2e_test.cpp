// The settings file on a real disk: a link is written through, the file keeps its
// permission bits, and a new file's name taken by something else is passed over.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// A settings file that is a link is written through it and stays a link: the settings stay
// where the user keeps them.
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
    const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 0\r\n\x1a");
    EXPECT_EQ(elsewhere.read("kept.cfg"), settings(kMine, " 2 "));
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

// What a write cut short left under the new file's name is cleared when it is a plain file;
// anything else there (a folder, a link) is left alone and another name is used.
TEST(SettingsFileOnDisk, NewFileNameAlreadyTaken) {
  struct Case {
    std::string name;
    std::string kind;  // "file", "folder", "symlink", "hard link"
  } cases[] = {
      {"left-over new file", "file"},
      {"folder", "folder"},
      {"symbolic link to a file elsewhere", "symlink"},
      {"hard link to a file elsewhere", "hard link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir, elsewhere;
    put_run_files(dir);
    dir.write("Penmap.cfg", settings(kMine, " 1 "));
    elsewhere.write("victim", "not the program's");
    const std::string taken = dir.path() + "/Penmap.cfg.new";
    if (c.kind == "file") {
      dir.write("Penmap.cfg.new", "half");
    } else if (c.kind == "folder") {
      fs::create_directory(taken);
    } else if (c.kind == "symlink") {
      fs::create_symlink(elsewhere.path() + "/victim", taken);
    } else {
      fs::create_hard_link(elsewhere.path() + "/victim", taken);
    }
    const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 0\r\n\x1a");
    EXPECT_EQ(dir.read("Penmap.cfg"), settings(kMine, " 2 "));
    EXPECT_EQ(elsewhere.read("victim"), "not the program's");
    std::vector<std::string> names = {"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kMine, kDefName};
    if (c.kind != "file") names.insert(names.begin() + 1, "Penmap.cfg.new");
    EXPECT_EQ(dir.names(), names);
    if (c.kind == "symlink") {
      EXPECT_TRUE(fs::is_symlink(taken));
    } else if (c.kind == "folder") {
      EXPECT_TRUE(fs::is_empty(taken));
    }
  }
}

}  // namespace
}  // namespace penmap::e2e
