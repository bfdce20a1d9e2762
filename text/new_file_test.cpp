// The new files written beside a rewritten file, on the file-service fake: which names the
// dead-run cleanup may remove, and what a failed write leaves.
#include "app/new_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"

namespace penmap {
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

struct Writer {
  platform::MemoryFileService memory;
  platform::FaultyFileService fs{memory};
  std::ostringstream transcript;
  platform::HeadlessRuntime rt{platform::parse_scenario(""), transcript, fs};
  Program p{rt, fs};

  bool write() {
    return write_whole(p, "a.txt", 2, [this](int number) {
      p.files.write_line(number, "one");
      p.files.write_line(number, "two");
    });
  }
};

// Whichever call of a whole write fails, no new file of the write stays, the file number is
// free again, the file is old or new as a whole, and only the write's own new file is
// removed, while it is still there.
TEST(NewFiles, AFailedWriteLeavesNothingOfItsOwn) {
  std::size_t calls = 0;
  std::string written;
  {
    Writer clean;
    clean.memory.set_bytes("a.txt", "old\r\n");
    ASSERT_TRUE(clean.write());
    calls = clean.fs.log().size();
    written = *clean.memory.bytes("a.txt");
  }
  for (std::size_t k = 0; k < calls; ++k) {
    SCOPED_TRACE(k);
    Writer w;
    w.memory.set_bytes("a.txt", "old\r\n");
    w.fs.fail_call(k);
    try {
      w.write();
    } catch (const Error&) {
    }
    for (const std::string& name : w.memory.all_names()) EXPECT_EQ(name, "a.txt");
    const auto bytes = w.memory.bytes("a.txt");
    EXPECT_TRUE(bytes == "old\r\n" || bytes == written) << *bytes;
    EXPECT_FALSE(w.p.files.is_open(2));
    EXPECT_TRUE(w.p.new_files.empty());
    // The end path finds nothing more to remove.
    const std::size_t before = w.fs.log().size();
    remove_new_files(w.p);
    EXPECT_EQ(w.fs.log().size(), before);
    bool moved = false;
    for (const platform::FileCall& call : w.fs.log()) {
      if (call.kind == platform::FileCall::Kind::kReplace && call.error == 0) moved = true;
      if (call.kind == platform::FileCall::Kind::kRemove) {
        EXPECT_FALSE(moved) << "removes " << call.name << " after its move";
        EXPECT_NE(call.name, "a.txt");
      }
    }
  }
}

}  // namespace
}  // namespace penmap
