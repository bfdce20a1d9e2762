// For tests: what the file services of every system do alike for the new files a run writes
// beside the files it rewrites (listing names, telling a held file from a dead run's, the
// version of a file, a move while held), as a typed test suite over the same makers as
// FileServiceContract:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Posix, NewFileContract, PosixServices);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/file_service_contract.h"

namespace penmap::platform {

template <typename Services>
class NewFileContract : public FileServiceContract<Services> {};

TYPED_TEST_SUITE_P(NewFileContract);

// The names of the folder that begin alike, files and folders, with the folder part given.
TYPED_TEST_P(NewFileContract, NamesStartingWith) {
  this->put("kuv_temp.pt", "d");
  this->put("kuv_temp.pt.penmap-1.new", "n");
  this->put("kuv_temp.txt", "h");
  std::filesystem::create_directory("kuv_temp.pt.penmap-2.new");
  std::filesystem::create_directory("sub");
  this->put("sub/kuv_temp.pt.x", "s");
  auto& files = this->files_;
  std::vector<std::string> names = files.names_starting_with("kuv_temp.pt.");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"kuv_temp.pt.penmap-1.new", "kuv_temp.pt.penmap-2.new"}));
  const std::string sub = std::string("sub") + files.separator() + "kuv_temp.pt.";
  EXPECT_EQ(files.names_starting_with(sub),
            std::vector<std::string>{std::string("sub") + files.separator() + "kuv_temp.pt.x"});
  EXPECT_TRUE(files.names_starting_with("none.").empty());
  EXPECT_TRUE(files.names_starting_with(std::string("missing") + files.separator() + "a").empty());
}

// A file its writer holds is told held and left; let go, it is not held and is removed; a
// folder is never removed. Asking whether a file is held changes nothing, not even for its
// writer.
TYPED_TEST_P(NewFileContract, RemoveUnlessHeld) {
  auto& files = this->files_;
  {
    const auto writer = files.open("n", OpenKind::kWriteNew);
    writer->write_at(0, "x", 1);
    EXPECT_TRUE(files.is_held("n"));
    EXPECT_FALSE(files.remove_unless_held("n"));
    EXPECT_TRUE(files.is_held("n"));
    writer->write_at(1, "y", 1);
    EXPECT_EQ(this->get("n"), "xy");
  }
  EXPECT_FALSE(files.is_held("n"));
  EXPECT_EQ(this->get("n"), "xy");
  EXPECT_TRUE(files.remove_unless_held("n"));
  EXPECT_FALSE(files.exists("n"));
  std::filesystem::create_directory("d");
  for (const auto& ask : {std::function<void()>([&] { files.remove_unless_held("d"); }),
                          std::function<void()>([&] { files.is_held("d"); })}) {
    EXPECT_EQ(error_of(ask), 75);
  }
  EXPECT_TRUE(std::filesystem::is_directory("d"));
  EXPECT_EQ(error_of([&] { files.remove_unless_held("missing"); }), 63);
  EXPECT_EQ(error_of([&] { files.is_held("missing"); }), 63);
}

// A file's version stays while it stays, and changes when it is written or replaced.
TYPED_TEST_P(NewFileContract, Version) {
  auto& files = this->files_;
  this->put("a", "A");
  const std::string first = files.version("a");
  EXPECT_NE(first, "");
  EXPECT_EQ(files.version("a"), first);
  files.open("a", OpenKind::kReadWrite)->write_at(1, "B", 1);
  const std::string written = files.version("a");
  EXPECT_NE(written, first);
  this->put("b", "AB");
  files.replace("b", "a");
  EXPECT_NE(files.version("a"), written);
  EXPECT_EQ(files.version("b"), "");
}

// An open file tells the version its name bears while it is that file, written meanwhile
// too.
TYPED_TEST_P(NewFileContract, OpenFileVersion) {
  auto& files = this->files_;
  this->put("a", "A");
  const auto opened = files.open("a", OpenKind::kRead);
  EXPECT_EQ(opened->version(), files.version("a"));
  const std::string before = opened->version();
  files.open("a", OpenKind::kReadWrite)->write_at(1, "B", 1);
  EXPECT_NE(files.version("a"), before);
  EXPECT_EQ(opened->version(), files.version("a"));
}

// The run lock of a folder is held until it is let go; then it can be taken again.
TYPED_TEST_P(NewFileContract, FolderLock) {
  auto& files = this->files_;
  auto lock = files.lock_folder_of("kuv_temp.pt");
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->holds());
  lock.reset();
  lock = files.lock_folder_of("kuv_temp.pt");
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->holds());
}

// A file held open for writing is moved over another in one step, and let go.
TYPED_TEST_P(NewFileContract, ReplaceHeld) {
  auto& files = this->files_;
  this->put("t", "old");
  auto held = files.open("n", OpenKind::kWriteNew);
  held->write_at(0, "new", 3);
  held->sync();
  files.replace_held(std::move(held), "n", "t");
  EXPECT_EQ(this->get("t"), "new");
  EXPECT_FALSE(files.exists("n"));
  EXPECT_TRUE(files.remove_unless_held("t"));
}

REGISTER_TYPED_TEST_SUITE_P(NewFileContract, NamesStartingWith, RemoveUnlessHeld, Version,
                            OpenFileVersion, FolderLock, ReplaceHeld);

}  // namespace penmap::platform
