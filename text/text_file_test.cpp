#include "text/text_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "testing/error_of.h"
#include "testing/faulty_file_service.h"
#include "testing/raised.h"
#include "testing/temp_folder.h"

namespace penmap::text {
namespace {

using std::int16_t;
using namespace std::string_literals;

class TextFilesTest : public ::testing::Test {
 protected:
  std::string bytes(std::string_view name) const { return fs_.bytes(name).value_or("<missing>"); }
  Writer out(std::string_view name, WriteMode mode = WriteMode::kTruncate) {
    return files_.write(name, mode, subject_of(FileRole::kSettings, name));
  }

  platform::MemoryFileService fs_;
  platform::FaultyFileService faulty_{fs_};
  TextFiles files_{faulty_};
};

TEST_F(TextFilesTest, WriteLineForms) {
  struct Case {
    std::function<void(Writer&)> write;
    std::string expected;
  };
  const Case cases[] = {
      {[](Writer& w) { w.write_line("abc"); }, "abc\r\n\x1a"},
      {[](Writer& w) { w.write_line(""); }, "\r\n\x1a"},
      {[](Writer& w) { w.write_line({int16_t{1}}); }, " 1 \r\n\x1a"},
      {[](Writer& w) { w.write_line({int16_t{-12}}); }, "-12 \r\n\x1a"},
      {[](Writer& w) { w.write_line({int16_t{0}}); }, " 0 \r\n\x1a"},
      {[](Writer& w) {
         w.write_line({"ab", "cd"});
       },
       "abcd\r\n\x1a"},
      {[](Writer& w) {
         w.write_line({"x", int16_t{5}, "y", int16_t{-32768}});
       },
       "x 5 y-32768 \r\n\x1a"},
      {[](Writer& w) {
         w.write_line("hd");
         w.write_line(
             "a\x1a"
             "b\nc\0d"s);
       },
       "hd\r\na\x1a"
       "b\nc\0d\r\n\x1a"s},
      {[](Writer& w) {
         w.write_line("a");
         w.write_lines("b\r\nc\r\n");
         w.write_lines(std::string(70000, 'd') + "\r\n");
         w.write_line(std::string(70000, 'e'));
       },
       "a\r\nb\r\nc\r\n" + std::string(70000, 'd') + "\r\n" + std::string(70000, 'e') + "\r\n\x1a"},
  };
  for (const Case& c : cases) {
    Writer w = out("f");
    c.write(w);
    w.close();
    EXPECT_FALSE(w.is_open());
    EXPECT_EQ(bytes("f"), c.expected);
  }
}

TEST_F(TextFilesTest, WriteModes) {
  struct Case {
    std::optional<std::string> before;
    WriteMode mode;
    std::vector<std::string> lines;
    std::string after;
    int error;
  };
  const Case cases[] = {
      {"old\r\n\x1a", WriteMode::kTruncate, {}, "\x1a", 0},
      {std::nullopt, WriteMode::kTruncate, {"a"}, "a\r\n\x1a", 0},
      {std::nullopt, WriteMode::kNew, {"a"}, "a\r\n\x1a", 0},
      {"old", WriteMode::kNew, {}, "old", err::kFileExists},
      {std::nullopt, WriteMode::kAppend, {}, "\x1a", 0},
      {"", WriteMode::kAppend, {}, "\x1a", 0},
      {"a\r\n\x1a", WriteMode::kAppend, {}, "a\r\n\x1a", 0},
      {"a\r\n", WriteMode::kAppend, {}, "a\r\n\x1a", 0},
      {"a\r\n\x1a", WriteMode::kAppend, {"b"}, "a\r\nb\r\n\x1a", 0},
      // Only the final 0x1A is written over.
      {"\x1a\x1a",
       WriteMode::kAppend,
       {"b"},
       "\x1a"
       "b\r\n\x1a",
       0},
      {"\x1a"
       "a",
       WriteMode::kAppend,
       {"b"},
       "\x1a"
       "ab\r\n\x1a",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.value_or("(none)"));
    if (fs_.exists("f")) fs_.remove("f");
    if (c.before) fs_.set_bytes("f", *c.before);
    EXPECT_EQ(error_of([&] {
                Writer w = out("f", c.mode);
                for (const std::string& line : c.lines) w.write_line(line);
                w.close();
              }),
              c.error);
    EXPECT_EQ(bytes("f"), c.after);
  }
  EXPECT_EQ(error_of([&] { files_.close_all(); }), 0);
}

// The open's errors are about the file and the part it plays (a writer's: the subject it was
// opened with, which may name another file); no line.
TEST_F(TextFilesTest, AnOpensErrorIsAboutItsSubject) {
  fs_.set_bytes("old", "x");
  faulty_.deny("locked");
  const ErrorSubject of_new = subject_of(FileRole::kNewFile, "old.new", "old");
  struct Case {
    const char* what;
    std::function<void()> open;
    Raised error;
  };
  const Case cases[] = {
      {"a missing file", [&] { files_.read("missing.def", FileRole::kDefinition); },
       Raised(err::kFileNotFound, FileRole::kDefinition, "missing.def")},
      {"a denied read", [&] { files_.read("locked", FileRole::kDrawing); },
       Raised(err::kAccessDenied, FileRole::kDrawing, "locked")},
      {"a denied write", [&] { files_.write("locked", WriteMode::kAppend, of_new); },
       Raised(err::kAccessDenied, FileRole::kNewFile, "old.new", 0, "old")},
      {"a new file that exists", [&] { files_.write("old", WriteMode::kNew, of_new); },
       Raised(err::kFileExists, FileRole::kNewFile, "old.new", 0, "old")},
      {"an empty name", [&] { files_.read("", FileRole::kDefinition); },
       Raised(err::kBadFileName, FileRole::kDefinition, "")},
      {"a name of 261 bytes",
       [&] { files_.write(std::string(261, 'n'), WriteMode::kTruncate, of_new); },
       Raised(err::kBadFileName, FileRole::kNewFile, "old.new", 0, "old")},
      {"a name with *", [&] { files_.read("a*", FileRole::kSettings); },
       Raised(err::kBadFileName, FileRole::kSettings, "a*")},
      {"a name with ?", [&] { out("a?"); }, Raised(err::kBadFileName, FileRole::kSettings, "a?")},
  };
  for (const Case& c : cases) EXPECT_EQ(raised(c.open), c.error) << c.what;
  EXPECT_EQ(bytes("old"), "x");
  Writer longest = out(std::string(260, 'n'));
  EXPECT_TRUE(longest.is_open());
}

// A writer's errors are about the subject it was opened with.
TEST_F(TextFilesTest, AWritersErrorsAreAboutItsSubject) {
  const std::string big(100000, 'b');
  const Raised settings(err::kDiskFull, FileRole::kSettings, "settings.txt");
  struct Case {
    const char* what;
    std::function<void(Writer&)> write;
  } cases[] = {
      {"a line written through", [&](Writer& w) { w.write_line(big); }},
      {"lines written through", [&](Writer& w) { w.write_lines(big + "\r\n"); }},
      {"items written through",
       [&](Writer& w) {
         w.write_line({big, int16_t{1}});
       }},
      {"the close", [&](Writer& w) { w.close(); }},
      {"the close to disk", [&](Writer& w) { w.close_and_sync(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w = out("settings.txt");
    faulty_.fail_writes_after(0, err::kDiskFull);
    EXPECT_EQ(raised([&] { c.write(w); }), settings);
    faulty_.fail_writes_after(std::size_t(-1), err::kDiskFull);
    if (w.is_open()) w.close();
  }
}

TEST_F(TextFilesTest, WritersExcludeEachOtherReadersDoNot) {
  Writer w = out("f");
  w.write_line("a");
  EXPECT_EQ(error_of([&] { out("f", WriteMode::kAppend); }), err::kAccessDenied);
  // A reader sees what was written so far.
  Reader in = files_.read("f");
  EXPECT_EQ(in.read_line(), "a");
  w.close();
  out("f", WriteMode::kAppend).close();
}

TEST_F(TextFilesTest, WrittenBytesReachTheFileOnFlushAndBeforeAnyError) {
  Writer w = out("f");
  w.write_line("abc");
  files_.flush_all();
  EXPECT_EQ(bytes("f"), "abc\r\n");

  fs_.set_bytes("empty", "");
  Reader in = files_.read("empty");
  std::string expected = bytes("f");
  struct Case {
    const char* what;
    std::function<void()> fail;
    int error;
  } cases[] = {
      {"a name refused", [&] { files_.read("a*"); }, err::kBadFileName},
      {"a missing file", [&] { files_.read("missing"); }, err::kFileNotFound},
      {"a read past the end", [&] { in.read_line(); }, err::kPastEnd},
      {"a second writer", [&] { out("f", WriteMode::kAppend); }, err::kAccessDenied},
  };
  for (const Case& c : cases) {
    w.write_line({int16_t{7}});
    expected += " 7 \r\n";
    EXPECT_EQ(error_of(c.fail), c.error) << c.what;
    EXPECT_EQ(bytes("f"), expected) << c.what;
  }

  // Lines longer than the buffer, and many short ones, come out in order and whole.
  const std::string big(100000, 'b');
  w.write_line(big);
  expected += big + "\r\n";
  for (int i = 0; i < 20000; ++i) {
    w.write_line({"L", static_cast<int16_t>(i)});
    expected += "L " + std::to_string(i) + " \r\n";
  }
  EXPECT_EQ(error_of([&] { files_.read("a?"); }), err::kBadFileName);
  EXPECT_EQ(bytes("f"), expected);
  w.close();
  EXPECT_EQ(bytes("f"), expected + "\x1a");
}

// An error that meets written bytes the disk cannot take is preceded by the error of their
// flush, which belongs to earlier writes; every writer's bytes are tried all the same.
TEST_F(TextFilesTest, AFailedFlushGoesBeforeTheErrorThatCausedIt) {
  Writer a = out("a");
  Writer b = files_.write("b", WriteMode::kTruncate, subject_of(FileRole::kHeader, "b"));
  fs_.set_bytes("d", "x\r\n");
  Reader in = files_.read("d", FileRole::kDrawing);
  in.read_line();
  a.write_line("1");
  b.write_line("2");
  faulty_.fail_writes_after(1, err::kDiskFull);
  EXPECT_EQ(raised([&] { in.read_line(); }), (Raised(err::kDiskFull, FileRole::kSettings, "a")));
  EXPECT_EQ(bytes("a"), "1");
  EXPECT_EQ(faulty_.write_calls(), 2u);
  EXPECT_EQ(bytes("b"), "");
}

TEST_F(TextFilesTest, NoCallToTheFilePerLine) {
  Writer w = out("f");
  for (int i = 0; i < 1000; ++i) w.write_line("line");
  w.close();
  EXPECT_EQ(faulty_.write_calls(), 1u);
}

TEST_F(TextFilesTest, DiskFullKeepsWhatFitAndClosesTheWriter) {
  Writer w = out("f");
  w.write_line("0123456789");
  faulty_.fail_writes_after(5, err::kDiskFull);
  EXPECT_EQ(error_of([&] { w.close(); }), err::kDiskFull);
  EXPECT_EQ(bytes("f"), "01234");
  EXPECT_FALSE(w.is_open());
  faulty_.fail_writes_after(std::size_t(-1), err::kDiskFull);
  out("f", WriteMode::kAppend).close();  // its hold on the file is gone
}

// A writer dropped open is closed as close() would; what fails in that close is raised by
// close_all(), the first such error, once.
TEST_F(TextFilesTest, AWriterDroppedOpenClosesItself) {
  {
    Writer w = out("f");
    w.write_line("a");
    Writer moved(std::move(w));
  }  // one close, one 0x1A
  EXPECT_EQ(bytes("f"), "a\r\n\x1a");
  EXPECT_EQ(error_of([&] { files_.close_all(); }), 0);

  {
    Writer first = files_.write("a", WriteMode::kTruncate, subject_of(FileRole::kHeader, "a"));
    Writer second = out("b");
    faulty_.fail_writes_after(0, err::kDiskFull);
  }  // second closes first: its 0x1A fails, then first's
  EXPECT_EQ(raised([&] { files_.close_all(); }),
            (Raised(err::kDiskFull, FileRole::kSettings, "b")));
  EXPECT_EQ(error_of([&] { files_.close_all(); }), 0);
  faulty_.fail_writes_after(std::size_t(-1), err::kDiskFull);
  out("a", WriteMode::kAppend).close();
  out("b", WriteMode::kAppend).close();
}

// Closed to disk: the whole file with its 0x1A is synced before it is let go, or kept open.
TEST_F(TextFilesTest, CloseToDisk) {
  Writer w = out("f", WriteMode::kNew);
  w.write_line("abc");
  w.close_and_sync();
  EXPECT_FALSE(w.is_open());
  files_.sync_folder_of("f");
  EXPECT_EQ(faulty_.calls(),
            (std::vector<std::string>{"open f write-new", "sync f", "sync-folder f"}));
  EXPECT_EQ(bytes("f"), "abc\r\n\x1a");

  Writer k = out("k");
  k.write_line("k");
  std::unique_ptr<platform::File> held = k.close_and_keep();
  EXPECT_FALSE(k.is_open());
  EXPECT_EQ(bytes("k"), "k\r\n\x1a");
  EXPECT_EQ(faulty_.calls().back(), "sync k");
  // Its writer's hold lasts until the file is dropped.
  EXPECT_EQ(error_of([&] { out("k", WriteMode::kAppend); }), err::kAccessDenied);
  held.reset();
  out("k", WriteMode::kAppend).close();

  EXPECT_TRUE(files_.exists("f"));
  EXPECT_FALSE(files_.exists("g"));
  EXPECT_FALSE(files_.exists(""));
}

TEST(TextFilesOnDisk, WritesAndReadsBack) {
  const TempFolder folder("penmap-text");
  const std::string name = (folder.path() / "t.txt").string();
  {
    auto fs = platform::make_system_file_service();
    TextFiles files(*fs);
    files.write(name, WriteMode::kTruncate, subject_of(FileRole::kSettings, name))
        .write_line("abc");  // the writer, dropped at once, closes itself
    files.close_all();
    Reader in = files.read(name);
    EXPECT_EQ(in.read_line(), "abc");
    EXPECT_TRUE(in.at_end());
  }
  std::ifstream in(name, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc\r\n\x1a");
}

#ifndef _WIN32  // symbolic links need a privilege on Windows
// Links count as there for exists(), dangling or not; folders too.
TEST(TextFilesPosix, ExistsOfWhatIsNoFile) {
  namespace fs = std::filesystem;
  const TempFolder temp("penmap-text");
  const std::string folder = temp.path().string();
  fs::create_directory(folder + "/sub");
  fs::create_symlink("sub", folder + "/to-sub");
  fs::create_symlink("missing", folder + "/dangling");
  std::ofstream(folder + "/file") << "x";
  fs::create_symlink("file", folder + "/to-file");
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {"sub", true}, {"to-sub", true}, {"dangling", true}, {"missing", false}, {"to-file", true},
  };
  auto system = platform::make_system_file_service();
  TextFiles files(*system);
  for (const Case& c : cases) EXPECT_EQ(files.exists(folder + "/" + c.name), c.exists) << c.name;
}
#endif

}  // namespace
}  // namespace penmap::text
