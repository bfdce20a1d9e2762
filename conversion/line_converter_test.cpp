#include "conversion/line_converter.h"

#include <gtest/gtest.h>

#include "definitions/tables_testing.h"

namespace penmap {
namespace {

constexpr Direction kToWidth = Direction::kColourToWidth;
constexpr Direction kToColour = Direction::kWidthToColour;

TEST(Noset, LastMatchingRowWinsInBothDirections) {
  const PairTables defaults = default_tables();
  const PairTables twice = table_of({{5, 2}, {1, 3}, {5, 8}, {4, 3}});
  struct Case {
    const PairTables& table;
    Direction mode;
    std::int16_t key, result;
  } cases[] = {
      {defaults, kToWidth, 2, 3},  {defaults, kToColour, 9, -1}, {defaults, kToColour, 1, 7},
      {defaults, kToWidth, 0, -1}, {twice, kToWidth, 5, 8},      {twice, kToColour, 3, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counterpart_of(c.key, c.mode, c.table), c.result)
        << "mode " << direction_number(c.mode) << " key " << c.key;
  }
}

TEST(Noset, RowsAboveTheCountAreNotRead) {
  PairTables t = table_of({{1, 2}, {3, 4}});
  t.row_count = 1;
  EXPECT_EQ(counterpart_of(3, kToWidth, t), -1);
}

TEST(RewriteAttributes, NegativeCounterpartCountsAsNone) {
  const PairTables t = table_of({{7, -1}, {-2, 4}});
  text::FieldArray fields;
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
  text::FieldArray fields;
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
