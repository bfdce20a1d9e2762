/*
 * Checks the text-file layer byte by byte: what writing leaves in a file, how reading cuts lines,
 * and which error each misuse or failure gives. Most tests run on files in memory, reached through
 * a wrapper that can refuse a name, fail writes and count calls, while the expected bytes are
 * looked up in the memory service itself. Files are addressed by number, so many tests also check
 * that a number is free again after a close or a failed open. The last two tests use the real file
 * system.
 */
#include "text/text_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/error_of.h"

#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"
#include "testing/temp_folder.h"

namespace penmap::text {
namespace {

using std::int16_t;
using namespace std::string_literals;

class TextFilesTest : public ::testing::Test {
 protected:
  // Asks fs_ directly, so bytes still held in memory by files_ do not show. The fallback text
  // tells a missing file from an empty one.
  std::string bytes(std::string_view name) const { return fs_.bytes(name).value_or("<missing>"); }
  // Every line of name, read until the end test is true.
  std::vector<std::string> lines_of(std::string_view name) {
    // Uses number 1, so a test must have it free before it calls this helper.
    files_.open(name, Mode::kInput, 1);
    std::vector<std::string> lines;
    std::string line;
    while (!files_.at_end(1)) {
      files_.read_line(1, line);
      lines.push_back(line);
    }
    files_.close(1);
    return lines;
  }
  // The same read max_lines at a time by read_lines.
  std::vector<std::string> lines_read_many(std::string_view name, std::size_t max_lines) {
    files_.open(name, Mode::kInput, 1);
    LineBuffer buffer;
    // The line limit counts what the buffer holds already, so it has to grow with the buffer: a
    // fixed max_lines would end the loop after the first round. The byte limit is the largest
    // size_t, in effect none.
    while (files_.read_lines(1, buffer, buffer.size() + max_lines, std::size_t(-1)) != 0) {
    }
    files_.close(1);
    std::vector<std::string> lines;
    // Copied into strings, because the views point into the local buffer.
    for (std::size_t i = 0; i < buffer.size(); ++i) lines.emplace_back(buffer.line(i));
    return lines;
  }

  // The order of these three matters: each one refers to the one before it, so it must be built
  // later and destroyed earlier.
  platform::MemoryFileService fs_;
  platform::FaultyFileService faulty_{fs_};
  TextFiles files_{faulty_};
};

TEST_F(TextFilesTest, WriteLineForms) {
  struct Case {
    std::function<void(TextFiles&)> write;
    std::string expected;
  };
  // Each expected text ends with the 0x1A that the close adds. A minus takes the place of the
  // leading blank, so "y" and -32768 stand together with nothing between them.
  const Case cases[] = {
      {[](TextFiles& t) { t.write_line(1, "abc"); }, "abc\r\n\x1a"},
      {[](TextFiles& t) { t.write_line(1, ""); }, "\r\n\x1a"},
      {[](TextFiles& t) { t.write_line(1, {int16_t{1}}); }, " 1 \r\n\x1a"},
      {[](TextFiles& t) { t.write_line(1, {int16_t{-12}}); }, "-12 \r\n\x1a"},
      {[](TextFiles& t) { t.write_line(1, {int16_t{0}}); }, " 0 \r\n\x1a"},
      {[](TextFiles& t) {
         t.write_line(1, {"ab", "cd"});
       },
       "abcd\r\n\x1a"},
      {[](TextFiles& t) {
         t.write_line(1, {"x", int16_t{5}, "y", int16_t{-32768}});
       },
       "x 5 y-32768 \r\n\x1a"},
      {[](TextFiles& t) {
         t.write_line(1, "hd");
         // The literal is split after the 0x1A because a hex escape takes in every hex digit that
         // follows, and "b" is one.
         t.write_line(1,
                      "a\x1a"
                      "b\nc"s);
       },
       "hd\r\na\x1a"
       "b\nc\r\n\x1a"},
      {[](TextFiles& t) {
         t.write_line(1, "a");
         // write_lines gets text that has its line ends already and adds none, but its bytes must
         // still come after those of write_line.
         t.write_lines(1, "b\r\nc\r\n");
         t.write_lines(1, std::string(70000, 'd') + "\r\n");
       },
       "a\r\nb\r\nc\r\n" + std::string(70000, 'd') + "\r\n\x1a"},
  };
  for (const Case& c : cases) {
    // Opening for output empties the file, so no case sees the bytes of the one before.
    files_.open("f", Mode::kOutput, 1);
    c.write(files_);
    files_.close(1);
    EXPECT_EQ(bytes("f"), c.expected);
  }
}

TEST_F(TextFilesTest, OpenModes) {
  struct Case {
    std::optional<std::string> before;
    Mode mode;
    std::vector<std::string> lines;
    std::string after;
    int error;
  };
  // No value in before means no file at all, while "" is an empty one. Appending "b" to "a", CR,
  // LF, 0x1A writes over the byte at offset 3. Of two 0x1A bytes only the last gives way, so the
  // first stays as data. A refused kNewOutput must leave "old" untouched.
  const Case cases[] = {
      {"old\r\n\x1a", Mode::kOutput, {}, "\x1a", 0},
      {std::nullopt, Mode::kOutput, {"a"}, "a\r\n\x1a", 0},
      {std::nullopt, Mode::kNewOutput, {"a"}, "a\r\n\x1a", 0},
      {"old", Mode::kNewOutput, {}, "old", err::kFileExists},
      {std::nullopt, Mode::kAppend, {}, "\x1a", 0},
      {"", Mode::kAppend, {}, "\x1a", 0},
      {"a\r\n\x1a", Mode::kAppend, {}, "a\r\n\x1a", 0},
      {"a\r\n", Mode::kAppend, {}, "a\r\n\x1a", 0},
      {"a\r\n\x1a", Mode::kAppend, {"b"}, "a\r\nb\r\n\x1a", 0},
      {"\x1a\x1a",
       Mode::kAppend,
       {"b"},
       "\x1a"
       "b\r\n\x1a",
       0},
      {std::nullopt, Mode::kInput, {}, "<missing>", err::kFileNotFound},
      {"a", Mode::kInput, {}, "a", 0},
  };
  for (const Case& c : cases) {
    // Removed first, since a case without before needs the file to be missing.
    if (fs_.exists("f")) fs_.remove("f");
    if (c.before) fs_.set_bytes("f", *c.before);
    // The first error ends the body, so after a failed open neither the writes nor the close run.
    // The number must be free all the same, which the last check of the loop looks at.
    EXPECT_EQ(error_of([&] {
                files_.open("f", c.mode, 1);
                for (const std::string& line : c.lines) files_.write_line(1, line);
                files_.close(1);
              }),
              c.error)
        << c.before.value_or("(none)");
    EXPECT_EQ(bytes("f"), c.after) << c.before.value_or("(none)");
    EXPECT_FALSE(files_.is_open(1));
  }
}

TEST_F(TextFilesTest, ReadLineRules) {
  struct Case {
    std::string file;
    std::vector<std::string> lines;
  };
  // Only CR ends a line, so a lone LF is data, and two CRs before an LF make an empty line between
  // them. A 0x1A counts as data unless it is the last byte: of two at the end, the first is a
  // line's text. NUL bytes vanish from the text, but one between CR and LF still parts the pair,
  // so that LF opens the next line. Two NULs alone are read as one empty line.
  const Case cases[] = {
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\nb\r\n", {"a\nb"}},
      {"a\rb", {"a", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"abc", {"abc"}},
      {"a\r", {"a"}},
      {"\r\n\r\n", {"", ""}},
      {"a\x1a"
       "b\r\n",
       {"a\x1a"
        "b"}},
      {"ab\x1a", {"ab"}},
      {"a\r\n\x1a\x1a", {"a", "\x1a"}},
      {"a\0b\r\0\n"s, {"ab", "\n"}},
      {"\0\0"s, {""}},
      {"", {}},
      {"\x1a", {}},
  };
  for (const Case& c : cases) {
    fs_.set_bytes("f", c.file);
    EXPECT_EQ(lines_of("f"), c.lines) << c.file;
    // read_lines takes usual lines as runs of a block and hands others to the single-line path.
    // Limits of 1 and 2 cut such runs short and 100 does not, yet the lines must come out the
    // same.
    for (std::size_t at_once : {1, 2, 100}) {
      EXPECT_EQ(lines_read_many("f", at_once), c.lines) << c.file << " by " << at_once;
    }
  }
}

TEST_F(TextFilesTest, ReadingAtTheEnd) {
  // A final 0x1A is no data for the end test, but a read still takes it as an empty line.
  fs_.set_bytes("f", "a\r\n\x1a");
  files_.open("f", Mode::kInput, 1);
  EXPECT_EQ(files_.read_line(1), "a");
  EXPECT_TRUE(files_.at_end(1));
  EXPECT_EQ(files_.read_line(1), "");
  EXPECT_TRUE(files_.at_end(1));
  // The empty read above moved past the 0x1A, from offset 3 to the size of 4, so nothing is left
  // to take.
  EXPECT_EQ(error_of([&] { files_.read_line(1); }), err::kPastEnd);
  files_.close(1);

  // The size is the one taken at open.
  fs_.set_bytes("f", "a\r\n");
  files_.open("f", Mode::kInput, 1);
  // The file grows from 3 to 6 bytes, but the reader keeps to the 3 it saw at open, and "a" with
  // its CR LF uses them up.
  fs_.set_bytes("f", "a\r\nb\r\n");
  EXPECT_EQ(files_.read_line(1), "a");
  EXPECT_TRUE(files_.at_end(1));
  files_.close(1);
}

// Data lost under the reader is an error where it is missed, never the end of the file: by
// read_line, read_lines and the end test alike.
TEST_F(TextFilesTest, FileThatGetsShorterWhileItIsReadIsAnError) {
  std::string data;
  // Large enough that the reader cannot hold all of it after its first read: 348,890 bytes in all.
  for (int i = 0; i < 30000; ++i) data += "line " + std::to_string(i) + "\r\n";  // 3 blocks
  struct Case {
    std::string name;
    std::function<void(TextFiles&)> read_on;
  } cases[] = {
      {"read_line",
       [](TextFiles& t) {
         // Only an exception ends this loop, so a reader that took the cut for the end of the file
         // would have to throw something to get out.
         for (;;) t.read_line(1);
       }},
      {"read_lines",
       [](TextFiles& t) {
         LineBuffer lines;
         for (;;) t.read_lines(1, lines, lines.size() + 1000, std::size_t(-1));
       }},
      {"end test",
       [](TextFiles& t) {
         for (;;) {
           // A return here means the loss was taken for a normal end. error_of then sees no error
           // and the check fails.
           if (t.at_end(1)) return;
           t.read_line(1);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs_.set_bytes("f", data);
    files_.open("f", Mode::kInput, 1);
    // One line is read before the cut, so the reader has its size and a first block from the
    // longer file. The cut leaves 174,445 bytes, and reading on must fail where the data stops.
    EXPECT_EQ(files_.read_line(1), "line 0");
    fs_.set_bytes("f", data.substr(0, data.size() / 2));
    EXPECT_EQ(error_of([&] { c.read_on(files_); }), err::kPastEnd);
    files_.close(1);
  }
}

TEST_F(TextFilesTest, LinesOfAtMost32767Bytes) {
  // The line end falls across a read block: CR at offset 65535, LF at 65536.
  const std::string one(32767, 'x');
  // One byte shorter than the first line to place the line end: the first line and its CR LF fill
  // offsets 0 to 32768, this one 32769 to 65534, so its CR is at 65535.
  const std::string two(32766, 'y');
  fs_.set_bytes("f", one + "\r\n" + two + "\r\nz\x1a");
  EXPECT_EQ(lines_of("f"), (std::vector<std::string>{one, two, "z"}));
  EXPECT_EQ(lines_read_many("f", 100), (std::vector<std::string>{one, two, "z"}));

  // One byte over the limit, with no line end: the reader takes the 32,767 that fit and then
  // raises the error.
  fs_.set_bytes("f", std::string(32768, 'x'));
  files_.open("f", Mode::kInput, 1);
  EXPECT_EQ(error_of([&] { files_.read_line(1); }), err::kStringTooLong);
  files_.close(1);
}

TEST_F(TextFilesTest, ReadLinesStopsAtItsLimitsAndKeepsTheLinesBeforeAnError) {
  fs_.set_bytes("f", "aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n" + std::string(32768, 'x'));
  files_.open("f", Mode::kInput, 1);
  LineBuffer buffer;
  EXPECT_EQ(files_.read_lines(1, buffer, 100, 10), 2u);  // 12 bytes: over 10 after "bbbb"
  // The limit of 3 includes the two lines already in the buffer, so only "cccc" is read.
  EXPECT_EQ(files_.read_lines(1, buffer, 3, 1000), 1u);
  // "dddd" goes in before the overlong line fails. The call returns no count then, so the buffer's
  // size of 4 is what shows that the line was kept.
  EXPECT_EQ(error_of([&] { files_.read_lines(1, buffer, 100, 100000); }), err::kStringTooLong);
  ASSERT_EQ(buffer.size(), 4u);
  EXPECT_EQ(buffer.line(0), "aaaa");
  EXPECT_EQ(buffer.line(3), "dddd");
  files_.close(1);
}

TEST_F(TextFilesTest, FileNumberAndNameErrors) {
  fs_.set_bytes("in", "a\r\n");
  // The cases below rely on this state: number 1 open for input, 2 for output, 3 and 255 not open.
  // Each case must fail without changing it, since the later ones use the same files.
  files_.open("in", Mode::kInput, 1);
  files_.open("out", Mode::kOutput, 2);
  std::string line;
  LineBuffer many;
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
  };
  const Case cases[] = {
      {"open 0", [&] { files_.open("x", Mode::kOutput, 0); }, err::kBadFileNumber},
      {"open 256", [&] { files_.open("x", Mode::kOutput, 256); }, err::kBadFileNumber},
      {"read 0", [&] { files_.read_line(0, line); }, err::kBadFileNumber},
      {"write 256", [&] { files_.write_line(256, "a"); }, err::kBadFileNumber},
      {"close 0", [&] { files_.close(0); }, err::kBadFileNumber},
      {"open in use", [&] { files_.open("x", Mode::kOutput, 1); }, err::kFileInUse},
      {"read not open", [&] { files_.read_line(3, line); }, err::kNotOpen},
      {"write not open", [&] { files_.write_line(3, {"a"}); }, err::kNotOpen},
      {"end test not open", [&] { files_.at_end(255); }, err::kNotOpen},
      {"read output", [&] { files_.read_line(2, line); }, err::kBadFileMode},
      {"read lines output", [&] { files_.read_lines(2, many, 1, 1); }, err::kBadFileMode},
      {"write input", [&] { files_.write_line(1, "a"); }, err::kBadFileMode},
      {"write lines input", [&] { files_.write_lines(1, "a\r\n"); }, err::kBadFileMode},
      {"end test output", [&] { files_.at_end(2); }, err::kBadFileMode},
      {"name 261", [&] { files_.open(std::string(261, 'n'), Mode::kOutput, 3); },
       err::kBadFileName},
      {"name *", [&] { files_.open("a*", Mode::kOutput, 3); }, err::kBadFileName},
      {"name ?", [&] { files_.open("a?", Mode::kInput, 3); }, err::kBadFileName},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.call), c.error) << c.what;

  files_.close(3);  // not open: nothing
  // The longest name and the highest number allowed, one below the 261 and 256 refused above.
  files_.open(std::string(260, 'n'), Mode::kOutput, 255);
  EXPECT_TRUE(files_.is_open(255));
  EXPECT_FALSE(files_.is_open(3));
  // Still the first line: none of the failed calls on number 1 moved its position.
  EXPECT_EQ(files_.read_line(1), "a");  // the file in use survived the errors
}

TEST_F(TextFilesTest, WritersExcludeEachOtherReadersDoNot) {
  files_.open("f", Mode::kOutput, 1);
  files_.write_line(1, "a");
  // Refused even for appending, while the reader opened next on the same name is let in.
  EXPECT_EQ(error_of([&] { files_.open("f", Mode::kAppend, 2); }), err::kAccessDenied);
  // A reader sees what was written so far.
  files_.open("f", Mode::kInput, 2);
  // The line was only in memory until the second open pushed it out to the file.
  EXPECT_EQ(files_.read_line(2), "a");
  files_.close_all();

  // The wrapper refuses this name, so the open fails and its number must stay free.
  faulty_.deny("locked");
  EXPECT_EQ(error_of([&] { files_.open("locked", Mode::kInput, 1); }), err::kAccessDenied);
  EXPECT_FALSE(files_.is_open(1));
}

TEST_F(TextFilesTest, WrittenBytesReachTheFileOnFlushAndBeforeAnyError) {
  files_.open("f", Mode::kOutput, 1);
  files_.write_line(1, "abc");
  files_.flush_all();
  // No 0x1A yet: a flush writes only what was given, and the end byte comes with the close.
  EXPECT_EQ(bytes("f"), "abc\r\n");

  files_.write_line(1, {int16_t{7}});
  // The error concerns number 2, which is not open, yet it must push out the bytes held for number
  // 1.
  EXPECT_EQ(error_of([&] { files_.at_end(2); }), err::kNotOpen);
  EXPECT_EQ(bytes("f"), "abc\r\n 7 \r\n");

  // Lines longer than the buffer, and many short ones, come out in order and whole.
  std::string expected = bytes("f");
  const std::string big(100000, 'b');
  files_.write_line(1, big);
  expected += big + "\r\n";
  for (int i = 0; i < 20000; ++i) {
    // i stays below 20,000, so the cast to 16 bits loses nothing.
    files_.write_line(1, {"L", static_cast<int16_t>(i)});
    expected += "L " + std::to_string(i) + " \r\n";
  }
  // An error serves as the flush here: number 1 is in use, so the open fails, and all bytes must
  // be in the file before the error arrives.
  EXPECT_EQ(error_of([&] { files_.open("g", Mode::kOutput, 1); }), err::kFileInUse);
  EXPECT_EQ(bytes("f"), expected);
  files_.close(1);
  EXPECT_EQ(bytes("f"), expected + "\x1a");
}

TEST_F(TextFilesTest, NoCallToTheFilePerLine) {
  files_.open("f", Mode::kOutput, 1);
  for (int i = 0; i < 1000; ++i) files_.write_line(1, "line");
  files_.close(1);
  // 1000 lines of 6 bytes and the 0x1A make 6,001 bytes, which must go out in one write.
  EXPECT_EQ(faulty_.write_calls(), 1u);

  // The counter runs on, so the reads of this part are taken as a difference.
  const std::size_t reads = faulty_.read_calls();
  EXPECT_EQ(lines_of("f").size(), 1000u);
  EXPECT_LE(faulty_.read_calls() - reads, 2u);
}

TEST_F(TextFilesTest, DiskFullKeepsWhatFitAndFreesTheNumber) {
  files_.open("f", Mode::kOutput, 1);
  files_.write_line(1, "0123456789");
  // Set after write_line, whose 12 bytes are still held, so the failure comes in the close. Of the
  // 13 bytes with the 0x1A only the first 5 reach the file.
  faulty_.fail_writes_after(5, err::kDiskFull);
  EXPECT_EQ(error_of([&] { files_.close(1); }), err::kDiskFull);
  EXPECT_EQ(bytes("f"), "01234");
  EXPECT_FALSE(files_.is_open(1));
}

TEST_F(TextFilesTest, CloseAllClosesEveryFileAndRaisesTheFirstError) {
  files_.open("a", Mode::kOutput, 1);
  files_.open("b", Mode::kAppend, 2);
  fs_.set_bytes("c", "x");
  files_.open("c", Mode::kInput, 3);
  files_.write_line(1, "1");
  files_.write_line(2, "2");
  // The first file needs exactly 4 bytes: "1", CR, LF and 0x1A. It closes whole, and the second
  // one fails on its first byte and stays empty.
  faulty_.fail_writes_after(4, err::kDiskFull);
  EXPECT_EQ(error_of([&] { files_.close_all(); }), err::kDiskFull);
  // The failure at number 2 must not stop the closing: the reader at 3 has to be let go as well.
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(files_.is_open(n));
  EXPECT_EQ(bytes("a"), "1\r\n\x1a");
  EXPECT_EQ(bytes("b"), "");
}

TEST_F(TextFilesTest, CloseAndSyncPutsTheWholeFileOnDisk) {
  files_.open("f", Mode::kNewOutput, 2);
  files_.write_line(2, "abc");
  files_.close_and_sync(2);
  EXPECT_FALSE(files_.is_open(2));
  files_.close_and_sync(2);  // not open: nothing
  files_.sync_folder_of("f");
  // The order counts: the file is synced before its folder. The single "sync f" also shows that
  // the second close_and_sync did nothing.
  EXPECT_EQ(faulty_.calls(),
            (std::vector<std::string>{"open f write-new", "sync f", "sync-folder f"}));
  EXPECT_EQ(bytes("f"), "abc\r\n\x1a");
  EXPECT_TRUE(files_.exists("f"));
  EXPECT_FALSE(files_.exists("g"));
  EXPECT_FALSE(files_.exists(""));
}

TEST(TextFilesOnDisk, WritesAndReadsBack) {
  const TempFolder folder("penmap-text");
  const std::string name = (folder.path() / "t.txt").string();
  {
    // Declared before files, which keeps a reference to it, so it is destroyed after files.
    auto fs = platform::make_system_file_service();
    TextFiles files(*fs);
    files.open(name, Mode::kOutput, 1);
    files.write_line(1, "abc");
    files.close(1);
    files.open(name, Mode::kInput, 1);
    EXPECT_EQ(files.read_line(1), "abc");
    EXPECT_TRUE(files.at_end(1));
    files.close(1);
  }
  // Binary mode, because text mode on Windows would turn CR LF into LF and stop at the 0x1A.
  std::ifstream in(name, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc\r\n\x1a");
}

#ifndef _WIN32  // symbolic links need a privilege on Windows
// Links count as there for exists(), whatever they point to.
TEST(TextFilesPosix, ExistsOfWhatIsNoFile) {
  namespace fs = std::filesystem;
  const TempFolder temp("penmap-text");
  const std::string folder = temp.path().string();
  fs::create_directory(folder + "/sub");
  // Link targets are relative, so they are looked up in the folder that holds the link, not in the
  // current one.
  fs::create_symlink("sub", folder + "/to-sub");
  // "missing" is never created: it is the target of the dangling link and also the case of a name
  // that nothing bears.
  fs::create_symlink("missing", folder + "/dangling");
  // The stream is a temporary, so the file is written and closed by the end of this statement.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder + "/" + c.name;
    EXPECT_EQ(files.exists(name), c.exists);
  }
}
#endif

}  // namespace
}  // namespace penmap::text
