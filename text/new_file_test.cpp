// The new files written beside a rewritten file, on the file-service fake: which names the
// dead-run cleanup may remove, and that the file under its own name changes only by the move
// of a whole new file, whatever stops the write.
#include "text/new_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "testing/error_of.h"
#include "testing/faulty_file_service.h"
#include "testing/raised.h"

namespace penmap::text {
namespace {

// A user's file under a name close to a new file's is never removed; a dead run's is.
TEST(NewFiles, DeadRunCleanupRemovesOnlyNamesItGives) {
  const std::string hex = "0123456789abcdef";
  struct Case {
    const char* name;
    std::string file;
    bool removed;
  } cases[] = {
      {.name = "a dead run's", .file = "a.txt.penmap-" + hex + ".new", .removed = true},
      {.name = "one digit more", .file = "a.txt.penmap-" + hex + "0.new", .removed = false},
      {.name = "one digit less",
       .file = "a.txt.penmap-" + hex.substr(1) + ".new",
       .removed = false},
      {.name = "upper-case digits", .file = "a.txt.penmap-0123456789ABCDEF.new", .removed = false},
      {.name = "other suffix", .file = "a.txt.penmap-" + hex + ".old", .removed = false},
      {.name = "other mark", .file = "a.txt.penmaq-" + hex + ".new", .removed = false},
      {.name = "other file's", .file = "b.txt.penmap-" + hex + ".new", .removed = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService fs;
    fs.set_bytes("a.txt", "drawing\r\n");
    fs.set_bytes(c.file, "user's\r\n");
    EXPECT_EQ(remove_dead_new_files(fs, "a.txt"), "");
    EXPECT_EQ(fs.bytes(c.file).has_value(), !c.removed);
    EXPECT_EQ(fs.bytes("a.txt"), "drawing\r\n");
  }
}

class NewFileTest : public ::testing::Test {
 protected:
  NewFileTest() { memory_.set_bytes("a.txt", "old\r\n"); }

  // Only the target is left, as it stands.
  void expect_only_the_target(const std::optional<std::string>& bytes) {
    std::set<std::string> names;
    if (bytes) names.insert("a.txt");
    EXPECT_EQ(memory_.all_names(), names);
    EXPECT_EQ(memory_.bytes("a.txt"), bytes);
  }

  platform::MemoryFileService memory_;
  platform::FaultyFileService fs_{memory_};
  TextFiles files_{fs_};
  const ErrorSubject subject_ = subject_of(FileRole::kHeader, "a.txt");
};

// Each new file has a name of its own beside its target, which a live run holds until the
// move: the dead-run cleanup of another run leaves it and tells it.
TEST_F(NewFileTest, ALiveRunsNewFileIsNotADeadRunsFile) {
  NewFile made(files_, "a.txt", subject_);
  const std::string other = new_file_name("a.txt");
  EXPECT_TRUE(is_new_file_name("a.txt", made.name()));
  EXPECT_TRUE(is_new_file_name("a.txt", other));
  EXPECT_NE(made.name(), other);
  EXPECT_EQ(remove_dead_new_files(fs_, "a.txt"), made.name());
  made.writer().write_line("new");
  made.finish();
  EXPECT_EQ(remove_dead_new_files(fs_, "a.txt"), made.name());
  EXPECT_EQ(memory_.bytes(made.name()), "new\r\n\x1a");
}

// Made with its target's rights, written, finished to disk, then moved over the target in
// one step, and the folder put on disk after what moved is told.
TEST_F(NewFileTest, MadeWrittenFinishedCommitted) {
  struct Case {
    const char* what;
    bool target_there;
    bool check_version;
  } cases[] = {
      {"over a file read before", true, true},
      {"over a file", true, false},
      {"where no file is", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryFileService memory;
    platform::FaultyFileService fs(memory);
    TextFiles files(fs);
    if (c.target_there) memory.set_bytes("a.txt", "old\r\n");
    const std::string version = c.check_version ? fs.version("a.txt") : "";
    NewFile made(files, "a.txt", subject_);
    const std::string name = made.name();
    made.writer().write_line("one");
    made.writer().write_line({"two ", std::int16_t{2}});
    made.finish();
    EXPECT_EQ(memory.bytes(name), "one\r\ntwo  2 \r\n\x1a");
    EXPECT_EQ(memory.bytes("a.txt").has_value(), c.target_there);
    std::vector<std::string> calls = {"open " + name + " write-new"};
    if (c.target_there) calls.push_back("copy-permissions a.txt " + name);
    calls.push_back("sync " + name);
    calls.push_back("replace " + name + " a.txt");
    std::vector<std::string> at_move;
    made.commit(version, [&] {
      at_move = fs.calls();
      EXPECT_EQ(memory.bytes("a.txt"), "one\r\ntwo  2 \r\n\x1a");
    });
    EXPECT_EQ(at_move, calls);
    calls.push_back("sync-folder a.txt");
    EXPECT_EQ(fs.calls(), calls);
    EXPECT_EQ(memory.all_names(), std::set<std::string>{"a.txt"});
    EXPECT_EQ(error_of([&] { files.close_all(); }), 0);
  }
}

// Until it is committed, a new file goes with its NewFile, however far it got and whatever
// stopped it; the target stays as it was, and nothing is left for close_all() to raise.
TEST_F(NewFileTest, AnUncommittedNewFileIsRemoved) {
  const std::string big(100000, 'b');
  struct Case {
    const char* what;
    std::function<void(NewFile&)> go;
    bool disk_full;
  } cases[] = {
      {"made", [](NewFile&) {}, false},
      {"written", [](NewFile& n) { n.writer().write_line("one"); }, false},
      {"finished",
       [](NewFile& n) {
         n.writer().write_line("one");
         n.finish();
       },
       false},
      {"its write fails", [&](NewFile& n) { n.writer().write_line(big); }, true},
      {"its finish fails",
       [](NewFile& n) {
         n.writer().write_line("one");
         n.finish();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Raised error = raised([&] {
      NewFile made(files_, "a.txt", subject_);
      if (c.disk_full) fs_.fail_writes_after(0, err::kDiskFull);
      c.go(made);
    });
    fs_.fail_writes_after(std::size_t(-1), err::kDiskFull);
    EXPECT_EQ(error, c.disk_full ? Raised(err::kDiskFull, FileRole::kHeader, "a.txt") : Raised());
    expect_only_the_target("old\r\n");
    EXPECT_EQ(error_of([&] { files_.close_all(); }), 0);
  }
}

// A new file dropped on a full disk flushes the other writers' held bytes first: an error of
// theirs is not lost with the new file, the end path raises it.
TEST_F(NewFileTest, AnotherWritersFlushErrorOutlivesADroppedNewFile) {
  Writer other =
      files_.write("b.txt", WriteMode::kTruncate, subject_of(FileRole::kSettings, "b.txt"));
  {
    NewFile made(files_, "a.txt", subject_);
    other.write_line("abcd");
    fs_.fail_writes_after(0, err::kDiskFull);
  }
  fs_.fail_writes_after(std::size_t(-1), err::kDiskFull);
  const Raised error = raised([&] { files_.close_all(); });
  EXPECT_EQ(error, Raised(err::kDiskFull, FileRole::kSettings, "b.txt"));
  EXPECT_EQ(memory_.all_names(), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(memory_.bytes("a.txt"), "old\r\n");
}

// A target that another program deleted, replaced or wrote since it was read is left as it
// stands, and the new file goes: 63 or 75 about the target as changed.
TEST_F(NewFileTest, ACommitOverAChangedTargetLeavesIt) {
  struct Case {
    const char* what;
    std::function<void(platform::MemoryFileService&)> change;
    int error;
    std::optional<std::string> left;
  } cases[] = {
      {"deleted", [](auto& m) { m.remove("a.txt"); }, err::kFileNotFound, std::nullopt},
      {"written", [](auto& m) { m.set_bytes("a.txt", "other\r\n"); }, err::kAccessDenied,
       "other\r\n"},
      {"replaced",
       [](auto& m) {
         m.set_bytes("b.txt", "old\r\n");
         m.replace("b.txt", "a.txt");
       },
       err::kAccessDenied, "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_.set_bytes("a.txt", "old\r\n");
    const std::string version = fs_.version("a.txt");
    bool moved = false;
    const Raised error = raised([&] {
      NewFile made(files_, "a.txt", subject_);
      made.writer().write_line("new");
      made.finish();
      c.change(memory_);
      made.commit(version, [&] { moved = true; });
    });
    EXPECT_EQ(error, (Raised(c.error, FileRole::kChanged, "a.txt")));
    EXPECT_FALSE(moved);
    expect_only_the_target(c.left);
  }
}

// A folder that takes no new file is told, not raised, when the caller asks so: nothing is
// made and no other call is made. Any other error of the creation is raised.
TEST_F(NewFileTest, ACreationRefused) {
  fs_.fail_call(0);
  {
    NewFile refused(files_, "a.txt", subject_, NewFile::Refusal::kReport);
    EXPECT_FALSE(refused.made());
  }
  EXPECT_EQ(fs_.log().size(), 1u);
  expect_only_the_target("old\r\n");

  // Its name over 260 bytes.
  const std::string long_name(250, 'n');
  const ErrorSubject of_long = subject_of(FileRole::kHeader, long_name);
  EXPECT_EQ(raised([&] { NewFile made(files_, long_name, of_long, NewFile::Refusal::kReport); }),
            Raised(err::kBadFileName, FileRole::kHeader, long_name));
}

// Whichever call of a whole write fails, its error is about the write's subject, no new file
// of the write stays, the file is old or new as a whole, and only the write's own new file
// is removed, while it is still there.
TEST(NewFileFaults, AFailedWriteLeavesNothingOfItsOwn) {
  struct Run {
    platform::MemoryFileService memory;
    platform::FaultyFileService fs{memory};
    TextFiles files{fs};
    Run() { memory.set_bytes("a.txt", "old\r\n"); }
    void write() {
      const std::string version = fs.version("a.txt");
      NewFile made(files, "a.txt", subject_of(FileRole::kDrawing, "a.txt"));
      made.writer().write_line("one");
      made.writer().write_line("two");
      made.finish();
      made.commit(version);
    }
  };
  std::size_t calls = 0;
  std::string written;
  {
    Run clean;
    clean.write();
    calls = clean.fs.log().size();
    written = *clean.memory.bytes("a.txt");
  }
  for (std::size_t k = 0; k < calls; ++k) {
    SCOPED_TRACE(k);
    Run run;
    run.fs.fail_call(k);
    const Raised error = raised([&] { run.write(); });
    EXPECT_EQ(error, (Raised(platform::FaultyFileService::error_for(run.fs.log()[k].kind),
                             FileRole::kDrawing, "a.txt")));
    EXPECT_EQ(run.memory.all_names(), std::set<std::string>{"a.txt"});
    const auto bytes = run.memory.bytes("a.txt");
    EXPECT_TRUE(bytes == "old\r\n" || bytes == written) << *bytes;
    EXPECT_EQ(error_of([&] { run.files.close_all(); }), 0);
    bool moved = false;
    for (const platform::FileCall& call : run.fs.log()) {
      if (call.kind == platform::FileCall::Kind::kReplace && call.error == 0) moved = true;
      if (call.kind == platform::FileCall::Kind::kRemove) {
        EXPECT_FALSE(moved) << "removes " << call.name << " after its move";
        EXPECT_NE(call.name, "a.txt");
      }
    }
  }
}

}  // namespace
}  // namespace penmap::text
