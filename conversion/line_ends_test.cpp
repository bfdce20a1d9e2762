#include "conversion/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace penmap {
namespace {

struct Answers {
  bool lf_only;
  bool lf_in_first_line;
  bool decided;
};

Answers scan_in_pieces(std::string_view bytes, size_t piece) {
  LineEndScan scan;
  for (size_t at = 0; at < bytes.size(); at += piece) scan.feed(bytes.substr(at, piece));
  return {scan.lf_only(), scan.lf_in_first_line(), scan.decided()};
}

TEST(LineEndScan, AnswersWhateverThePieces) {
  struct Case {
    std::string_view bytes;
    Answers want;
  } cases[] = {
      {"", {.lf_only = false, .lf_in_first_line = false, .decided = false}},
      {"a\r\nb\r\n", {.lf_only = false, .lf_in_first_line = false, .decided = true}},
      {"a\nb\n", {.lf_only = true, .lf_in_first_line = true, .decided = false}},
      // a stray LF inside a later line of a CR LF file
      {"a\r\nb\nc\r\n", {.lf_only = false, .lf_in_first_line = false, .decided = true}},
      // the first line swallows a LF, the rest ends in CR LF
      {"a\nb\r\nc\r\n", {.lf_only = false, .lf_in_first_line = true, .decided = true}},
      // lone CRs end lines: the LF after them is in a later line, but no CR LF is there
      {"a\rb\n", {.lf_only = true, .lf_in_first_line = false, .decided = false}},
      {"a\rb\r", {.lf_only = false, .lf_in_first_line = false, .decided = false}},
      {"a\r\r\n", {.lf_only = false, .lf_in_first_line = false, .decided = true}},
      {"\n", {.lf_only = true, .lf_in_first_line = true, .decided = false}},
      {"abc\x1a", {.lf_only = false, .lf_in_first_line = false, .decided = false}},
  };
  for (const auto& c : cases) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{4096}}) {
      const Answers got = scan_in_pieces(c.bytes, piece);
      EXPECT_EQ(got.lf_only, c.want.lf_only) << testing::PrintToString(c.bytes) << " " << piece;
      EXPECT_EQ(got.lf_in_first_line, c.want.lf_in_first_line)
          << testing::PrintToString(c.bytes) << " " << piece;
      EXPECT_EQ(got.decided, c.want.decided) << testing::PrintToString(c.bytes) << " " << piece;
    }
  }
}

// Once decided, more bytes change nothing: a caller that stops there gets the whole file's answers.
TEST(LineEndScan, DecidedAnswersHoldForTheRestOfTheFile) {
  LineEndScan scan;
  scan.feed("a\r\nb");
  ASSERT_TRUE(scan.decided());
  scan.feed("\nc\n\n");
  EXPECT_FALSE(scan.lf_only());
  EXPECT_FALSE(scan.lf_in_first_line());
}

// Every file of up to 8 bytes of "a", CR and LF, fed in pieces of every size up to 4: the
// answers are what the bytes say as a whole, and once the scan has decided the rest of the
// file changes neither.
TEST(LineEndScan, AnswersWhatTheWholeFileSays) {
  const char bytes[] = {'a', '\r', '\n'};
  for (std::size_t size = 0; size <= 8; ++size) {
    std::size_t files = 1;
    for (std::size_t i = 0; i < size; ++i) files *= 3;
    for (std::size_t f = 0; f < files; ++f) {
      std::string file;
      for (std::size_t i = 0, n = f; i < size; ++i, n /= 3) file += bytes[n % 3];
      const std::size_t first_cr = file.find('\r');
      const bool crlf = file.find("\r\n") != std::string::npos;
      const bool lf = file.find('\n') != std::string::npos;
      const bool lf_in_first_line = lf && file.find('\n') < first_cr;
      for (std::size_t piece = 1; piece <= 4; ++piece) {
        SCOPED_TRACE(testing::PrintToString(file) + " " + std::to_string(piece));
        LineEndScan scan;
        for (std::size_t at = 0; at < file.size() && !scan.decided(); at += piece) {
          scan.feed(std::string_view(file).substr(at, piece));
        }
        EXPECT_EQ(scan.lf_only(), lf && !crlf);
        EXPECT_EQ(scan.lf_in_first_line(), lf_in_first_line);
        EXPECT_EQ(scan.decided(), crlf);
      }
    }
  }
}

}  // namespace
}  // namespace penmap
