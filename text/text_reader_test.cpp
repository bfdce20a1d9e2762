// The reading side of the text-file layer: where lines end, the bytes dropped, the end of the
// data, and what a read error is about.
#include "text/text_file.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "testing/error_of.h"
#include "testing/faulty_file_service.h"
#include "testing/raised.h"

namespace penmap::text {
namespace {

using namespace std::string_literals;

class TextReaderTest : public ::testing::Test {
 protected:
  // Every line of name, read until the end test is true.
  std::vector<std::string> lines_of(std::string_view name) {
    Reader in = files_.read(name);
    std::vector<std::string> lines;
    std::string line;
    while (!in.at_end()) {
      in.read_line(line);
      lines.push_back(line);
    }
    EXPECT_EQ(in.lines_read(), static_cast<int>(lines.size()));
    return lines;
  }
  // The same read max_lines at a time by read_lines.
  std::vector<std::string> lines_read_many(std::string_view name, std::size_t max_lines) {
    Reader in = files_.read(name);
    LineBuffer buffer;
    while (in.read_lines(buffer, buffer.size() + max_lines, std::size_t(-1)) != 0) {
    }
    EXPECT_EQ(in.lines_read(), static_cast<int>(buffer.size()));
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < buffer.size(); ++i) lines.emplace_back(buffer.line(i));
    return lines;
  }

  platform::MemoryFileService fs_;
  platform::FaultyFileService faulty_{fs_};
  TextFiles files_{faulty_};
};

TEST_F(TextReaderTest, ReadLineRules) {
  struct Case {
    std::string file;
    std::vector<std::string> lines;
  };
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
    for (std::size_t at_once : {1, 2, 100}) {
      EXPECT_EQ(lines_read_many("f", at_once), c.lines) << c.file << " by " << at_once;
    }
  }
}

TEST_F(TextReaderTest, ReadingAtTheEnd) {
  // A final 0x1A is no data for the end test, but a read still takes it as an empty line.
  fs_.set_bytes("f", "a\r\n\x1a");
  {
    Reader in = files_.read("f");
    EXPECT_EQ(in.read_line(), "a");
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(in.read_line(), "");
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(error_of([&] { in.read_line(); }), err::kPastEnd);
  }
  // The size is the one taken at open.
  fs_.set_bytes("f", "a\r\n");
  Reader in = files_.read("f");
  fs_.set_bytes("f", "a\r\nb\r\n");
  EXPECT_EQ(in.read_line(), "a");
  EXPECT_TRUE(in.at_end());
}

// Data lost under the reader is an error where it is missed, never the end of the file: by
// read_line, read_lines and the end test alike, about the line it was reading.
TEST_F(TextReaderTest, FileThatGetsShorterWhileItIsReadIsAnError) {
  std::string data;
  for (int i = 0; i < 30000; ++i) data += "line " + std::to_string(i) + "\r\n";  // 3 blocks
  struct Case {
    std::string name;
    std::function<void(Reader&)> read_on;
  } cases[] = {
      {"read_line",
       [](Reader& in) {
         for (;;) in.read_line();
       }},
      {"read_lines",
       [](Reader& in) {
         LineBuffer lines;
         for (;;) in.read_lines(lines, lines.size() + 1000, std::size_t(-1));
       }},
      {"end test",
       [](Reader& in) {
         while (!in.at_end()) in.read_line();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs_.set_bytes("f", data);
    Reader in = files_.read("f", FileRole::kDrawing);
    EXPECT_EQ(in.read_line(), "line 0");
    fs_.set_bytes("f", data.substr(0, data.size() / 2));
    const Raised error = raised([&] { c.read_on(in); });
    EXPECT_EQ(error, (Raised(err::kPastEnd, FileRole::kDrawing, "f", in.lines_read() + 1)));
    EXPECT_GT(in.lines_read(), 1);
  }
}

TEST_F(TextReaderTest, LinesOfAtMost32767Bytes) {
  // The line end falls across a read block: CR at offset 65535, LF at 65536.
  const std::string one(32767, 'x');
  const std::string two(32766, 'y');
  fs_.set_bytes("f", one + "\r\n" + two + "\r\nz\x1a");
  EXPECT_EQ(lines_of("f"), (std::vector<std::string>{one, two, "z"}));
  EXPECT_EQ(lines_read_many("f", 100), (std::vector<std::string>{one, two, "z"}));
}

// A line over 32,767 bytes is 15 about its own line, by either read; read_lines keeps the
// lines before it.
TEST_F(TextReaderTest, ALongerLineIsAnErrorAtItsLine) {
  const std::string over(32768, 'x');
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"unended", "a\r\nb\r\n" + over},
      {"ended by CR LF", "a\r\nb\r\n" + over + "\r\nc\r\n"},
      {"ended by CR", "a\rb\r" + over + "\rc\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs_.set_bytes("f.txt", c.file);
    const Raised expected(err::kStringTooLong, FileRole::kHeader, "f.txt", 3);
    Reader by_line = files_.read("f.txt", FileRole::kHeader);
    by_line.read_line();
    by_line.read_line();
    EXPECT_EQ(raised([&] { by_line.read_line(); }), expected);

    Reader many = files_.read("f.txt", FileRole::kHeader);
    LineBuffer buffer;
    EXPECT_EQ(raised([&] { many.read_lines(buffer, 100, std::size_t(-1)); }), expected);
    ASSERT_EQ(buffer.size(), 2u);
    EXPECT_EQ(buffer.line(1), "b");
    EXPECT_EQ(many.lines_read(), 2);
  }
}

TEST_F(TextReaderTest, ReadLinesStopsAtItsLimits) {
  fs_.set_bytes("f", "aaaa\r\nbbbb\r\ncccc\r\ndddd\r\n");
  Reader in = files_.read("f");
  LineBuffer buffer;
  EXPECT_EQ(in.read_lines(buffer, 100, 10), 2u);  // 12 bytes: over 10 after "bbbb"
  EXPECT_EQ(in.read_lines(buffer, 3, 1000), 1u);
  EXPECT_EQ(in.read_line(), "dddd");
  EXPECT_EQ(in.lines_read(), 4);
  EXPECT_EQ(in.read_lines(buffer, 100, 1000), 0u);
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer.line(0), "aaaa");
  EXPECT_EQ(buffer.line(2), "cccc");
}

// A read error is about the reader's file and the line it was reading; subject(line) tells
// an error of the caller's about one of its lines.
TEST_F(TextReaderTest, AReadErrorIsAboutTheLineItReads) {
  fs_.set_bytes("d.def", "1 1\r\n2 2\r\n");
  Reader in = files_.read("d.def", FileRole::kDefinition);
  in.read_line();
  in.read_line();
  EXPECT_EQ(raised([&] { in.read_line(); }),
            (Raised(err::kPastEnd, FileRole::kDefinition, "d.def", 3)));
  EXPECT_EQ(raised_by(Error(err::kOverflow, in.subject(2))),
            (Raised(err::kOverflow, FileRole::kDefinition, "d.def", 2)));
}

// A file is read a block at a time, not a line at a time.
TEST_F(TextReaderTest, NoCallToTheFilePerLine) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data += "line\r\n";
  fs_.set_bytes("f", data);
  EXPECT_EQ(lines_of("f").size(), 1000u);
  EXPECT_EQ(faulty_.read_calls(), 1u);
}

}  // namespace
}  // namespace penmap::text
