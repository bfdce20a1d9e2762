#include "text/line_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penmap::text {
namespace {

using namespace std::string_literals;

struct Taken {
  std::string line;
  bool mapped;
};

std::vector<Taken> cut(const std::string& data, PieceEnd end = PieceEnd::kDataEnd) {
  std::vector<Taken> taken;
  std::string scratch;
  cut_mapped_lines(data.data(), data.size(), end, scratch,
                   [&](std::string_view line, std::size_t, std::size_t, const FieldMap* map) {
                     if (map != nullptr) {
                       // The map is the line's own, whatever bytes follow the line.
                       EXPECT_LE(line.size(), kFieldMapLimit);
                       const FieldMap own = field_map(line);
                       EXPECT_EQ(map->bytes, own.bytes) << line;
                       EXPECT_EQ(map->starts, own.starts) << line;
                       EXPECT_EQ(map->ends, own.ends) << line;
                       EXPECT_EQ(map->blanks, own.blanks) << line;
                     }
                     taken.push_back({std::string(line), map != nullptr});
                     return true;
                   });
  // The cut without maps takes the same lines.
  std::size_t i = 0;
  cut_lines(data.data(), data.size(), end, scratch,
            [&](std::string_view line, std::size_t, std::size_t) {
              EXPECT_TRUE(i < taken.size() && taken[i].line == line) << line;
              ++i;
              return true;
            });
  EXPECT_EQ(i, taken.size());
  return taken;
}

// The lines and their ends found in one look with the field bytes: each line as cutting
// gives it, with its map when 64 bytes from its start are in the data and it ends at a CR
// within them; a NUL or an end-of-file byte in a line, or a line too long for a look, the
// byte-by-byte way without one.
TEST(CutMappedLines, LinesAndTheirMaps) {
  const std::string tail(64, 'z');  // a last line, too near the end for a look
  struct Case {
    std::string line;  // with its line end
    std::string taken;
    bool mapped;
  } cases[] = {
      {"/\t 1 2 3 4 5 7 6 7 8\r\n", "/\t 1 2 3 4 5 7 6 7 8", true},
      {"a\tb\t\tc\x01 d\r\n", "a\tb\t\tc\x01 d", true},  // bytes below 0x20 that end no line
      {"a\nb\r", "a\nb", true},                          // a lone LF, a lone CR
      {"\r\n", "", true},
      {std::string(62, 'x') + " \r\n", std::string(62, 'x') + " ", true},
      {std::string(64, 'x') + "\r\n", std::string(64, 'x'), false},
      {std::string(100, ' ') + "y\r\n", std::string(100, ' ') + "y", false},
      {"a\0b c\r\n"s, "ab c", false},
      {"a\x1a"
       "b\r\n",
       "a\x1a"
       "b",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    const std::vector<Taken> taken = cut(c.line + c.line + tail);
    ASSERT_EQ(taken.size(), 3u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(taken[i].line, c.taken);
      EXPECT_EQ(taken[i].mapped, c.mapped);
    }
    EXPECT_EQ(taken[2].line, tail);
    EXPECT_FALSE(taken[2].mapped);
  }
}

}  // namespace
}  // namespace penmap::text
