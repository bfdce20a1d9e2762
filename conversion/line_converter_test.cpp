#include "conversion/line_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/counterpart_table.h"
#include "text/field_split.h"

#include "definitions/tables_testing.h"

namespace penmap {
namespace {

constexpr Direction kToWidth = Direction::kColourToWidth;
constexpr Direction kToColour = Direction::kWidthToColour;

// The last row that holds the key decides, in both directions: a negative counterpart there
// is none, whatever an earlier row of the key gives; 0 is a counterpart.
TEST(CounterpartOf, TheLastMatchingRowDecides) {
  const PairTables defaults = default_tables();
  const PairTables twice = table_of({{5, 2}, {1, 3}, {5, 8}, {4, 3}});
  const PairTables last_negative = table_of({{5, 2}, {6, 4}, {5, -1}, {-3, 4}});
  const PairTables first_negative = table_of({{5, -1}, {-3, 4}, {5, 3}, {6, 4}});
  const PairTables zero = table_of({{9, 0}, {0, 7}});
  constexpr std::optional<std::int16_t> kNone;
  struct Case {
    const char* what;
    const PairTables& table;
    Direction mode;
    std::int16_t key;
    std::optional<std::int16_t> result;
  } cases[] = {
      {"one row", defaults, kToWidth, 2, 3},
      {"one row", defaults, kToColour, 1, 7},
      {"no row", defaults, kToColour, 9, kNone},
      {"no row", defaults, kToWidth, 0, kNone},
      {"the later of two", twice, kToWidth, 5, 8},
      {"the later of two", twice, kToColour, 3, 4},
      {"the last one negative", last_negative, kToWidth, 5, kNone},
      {"the last one negative", last_negative, kToColour, 4, kNone},
      {"an earlier one negative", first_negative, kToWidth, 5, 3},
      {"an earlier one negative", first_negative, kToColour, 4, 6},
      {"counterpart 0", zero, kToWidth, 9, 0},
      {"counterpart 0", zero, kToColour, 7, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counterpart_of(c.key, c.mode, c.table), c.result)
        << c.what << ": mode " << direction_number(c.mode) << " key " << c.key;
  }
}

TEST(CounterpartOf, RowsAboveTheCountAreNotRead) {
  PairTables t = table_of({{1, 2}, {3, 4}});
  t.row_count = 1;
  EXPECT_EQ(counterpart_of(3, kToWidth, t), std::nullopt);
  EXPECT_EQ(counterpart_of(1, kToWidth, t), 2);
}

TEST(RewriteAttributes, NegativeCounterpartCountsAsNone) {
  const PairTables t = table_of({{7, -1}, {-2, 4}});
  text::FieldViews fields;
  fields[7] = "7";
  fields[10] = "4";
  const Layout& slash = layout_of(RecordKind::kSlash);
  const Attributes d1 = rewrite_attributes(fields, slash, kToWidth, t);
  EXPECT_EQ(d1.colour, 7);
  EXPECT_EQ(d1.width, 4);
  const Attributes d2 = rewrite_attributes(fields, slash, kToColour, t);
  EXPECT_EQ(d2.colour, 7);
  EXPECT_EQ(d2.width, 4);
}

TEST(RewriteAttributes, WidthTextReadsAsZero) {
  const PairTables with_zero = table_of({{9, 0}});
  const PairTables without = table_of({{9, 1}});
  text::FieldViews fields;
  fields[7] = "3";
  fields[10] = "x";
  const Layout& slash = layout_of(RecordKind::kSlash);
  EXPECT_EQ(rewrite_attributes(fields, slash, kToColour, with_zero).colour, 9);
  const Attributes kept = rewrite_attributes(fields, slash, kToColour, without);
  EXPECT_EQ(kept.colour, 3);
  EXPECT_EQ(kept.width, 0);
}

// line in mode the three ways a caller converts it: by a scan of the rows, from a
// CounterpartTable into out, and the same with the line's field map given. All give the
// same; returns that, or "(line)" when the line passes through as read.
std::string converted_all_ways(std::string_view line, Direction mode, const PairTables& tables) {
  text::FieldViews fields;
  std::string buffer;
  const std::string_view scanned = converted_line(line, fields, mode, tables, buffer);
  std::string by_rows = scanned.data() == line.data() ? "(line)" : std::string(scanned);
  const CounterpartTable counterparts(mode, tables);
  std::vector<char> out(line.size() + kShortRoom);
  // A map is made for short lines only.
  const bool short_line = line.size() <= text::kFieldMapLimit;
  const text::FieldMap map = short_line ? text::field_map(line) : text::FieldMap{};
  for (const text::FieldMap* given : {static_cast<const text::FieldMap*>(nullptr), &map}) {
    if (given != nullptr && !short_line) continue;
    const std::string_view w =
        converted_line(line, given, fields, counterparts, buffer, out.data());
    EXPECT_EQ(w.data() == line.data() ? "(line)" : std::string(w), by_rows)
        << line << (given ? " with its map" : "");
  }
  return by_rows;
}

// A record as its written form has it (one digit each for colour and width) comes back with
// the one number replaced in place, by digits of any length, in each kind and direction;
// a line just off that form is rebuilt into it.
TEST(ConvertedLine, RecordsInTheirWrittenForm) {
  // By colour: 7 gives 1, 2 gives 12, 3 gives 32767, 5 gives 0, 4 none. By width: 1 gives
  // 23, 0 gives 6.
  const PairTables tables =
      table_of({{7, 1}, {2, 12}, {3, 32767}, {5, 0}, {4, -1}, {23, 1}, {6, 0}});
  struct Case {
    Direction mode;
    std::string line;
    std::string written;
  } cases[] = {
      {kToWidth, "/\t 10 20 30 40 1 7 0 0 2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10 20 30 40 1 2 0 0 9", "/\t 10 20 30 40 1 2 0 0 12"},
      {kToWidth, "/\t 10 20 30 40 1 3 0 0 9", "/\t 10 20 30 40 1 3 0 0 32767"},
      {kToWidth, "/\t 10 20 30 40 1 5 0 0 9", "/\t 10 20 30 40 1 5 0 0 0"},
      {kToWidth, "/\t 10 20 30 40 1 4 0 0 9", "/\t 10 20 30 40 1 4 0 0 9"},
      {kToWidth, "@\t a b c d e 1 3 f g 9", "@\t a b c d e 1 3 f g 32767"},
      {kToWidth, "#\t a b c d 1 2 e f g 9 h", "#\t a b c d 1 2 e f g 12 h"},
      {kToWidth, "N\t a b 7 c d  2", "N\t a b 7 c d  1"},
      {kToWidth, "<L\t a b 2 c d  9", "<L\t a b 2 c d  12"},
      {kToColour, "/\t 10 20 30 40 1 9 0 0 1", "/\t 10 20 30 40 1 23 0 0 1"},
      {kToColour, "#\t a b c d 1 9 e f g 1 h", "#\t a b c d 1 23 e f g 1 h"},
      {kToColour, "N\t a b 9 c d  0", "N\t a b 6 c d  0"},
      {kToColour, "<L\t a b 9 c d  5", "<L\t a b 9 c d  5"},
      // just off the written form
      {kToWidth, "/\t 10 20 30 40 1 7 0 0 2 ", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10  20 30 40 1 7 0 0 2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t\t10 20 30 40 1 7 0 0 2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10 20 30 40 1 7 0 0\t2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10 20 30 40 1 7 0 0 2\x01", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/x\t 10 20 30 40 1 7 0 0 2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10 20 30 40 1 07 0 0 2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10 20 30 40 1 7 0 0 -2", "/\t 10 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t 10 20 30 40 1 x 0 0 2", "/\t 10 20 30 40 1 0 0 0 2"},
      {kToWidth, "/\t 10 20 30 40 1 -7 0 0 2", "/\t 10 20 30 40 1 -7 0 0 2"},
      {kToColour, "/\t 10 20 30 40 1 9 0 0 01", "/\t 10 20 30 40 1 23 0 0 1"},
      {kToWidth, "N\t a b 7 c d 2", "N\t a b 7 c d  1"},
      {kToWidth, "N\t a b 7 c d   2", "N\t a b 7 c d  1"},
      {kToWidth, "N\t a b 7 c  d  2", "N\t a b 7 c d  1"},
      {kToWidth, "/\t 10 20 30 40 1 7 0 0", "(line)"},
      {kToWidth, "/\t 10 20 30 40 1 7 0 0 2 3", "(line)"},
      // either side of the longest line a field map is made for
      {kToWidth, "/\t " + std::string(41, 'a') + " 20 30 40 1 7 0 0 2",
       "/\t " + std::string(41, 'a') + " 20 30 40 1 7 0 0 1"},
      {kToWidth, "/\t " + std::string(42, 'a') + " 20 30 40 1 7 0 0 2",
       "/\t " + std::string(42, 'a') + " 20 30 40 1 7 0 0 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted_all_ways(c.line, c.mode, tables), c.written) << c.line;
  }
}

}  // namespace
}  // namespace penmap
