#include "conversion/line_converter.h"

#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
}  // namespace penmap
