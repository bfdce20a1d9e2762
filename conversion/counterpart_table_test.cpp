#include "conversion/counterpart_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "conversion/line_converter.h"
#include "definitions/tables_testing.h"

namespace penmap {
namespace {

// Random tables, each row's numbers drawn from a narrow range around zero (so that keys
// repeat and negative counterparts stand on later rows) or from the whole range, up to and
// past the row limit: the table gives for every key what the scan of the rows gives.
TEST(CounterpartTable, GivesWhatTheScanOfTheRowsGives) {
  std::mt19937 random(36);
  for (int round = 0; round < 60; ++round) {
    const int narrow = round % 3 == 0 ? 32767 : 4 + round;
    std::uniform_int_distribution<int> number(-narrow, narrow);
    std::uniform_int_distribution<int> rows(0, kMaxPairs + 40);
    PairTables tables;
    for (int r = rows(random); r > 0; --r) {
      store_pair(tables, static_cast<std::int16_t>(number(random)),
                 static_cast<std::int16_t>(number(random)));
    }
    for (const Direction direction : kDirections) {
      SCOPED_TRACE(testing::Message()
                   << "round " << round << ", direction " << direction_number(direction));
      const CounterpartTable table(direction, tables);
      EXPECT_EQ(table.direction(), direction);
      // Every number the rows hold and its neighbours, the ends of the range, and others.
      std::vector<int> keys{-32768, -1, 0, 32767};
      for (const Pair& pair : tables.pairs()) {
        for (const int n : {pair.colour, pair.width}) keys.insert(keys.end(), {n - 1, n, n + 1});
      }
      std::uniform_int_distribution<int> any(-32768, 32767);
      for (int i = 0; i < 500; ++i) keys.push_back(any(random));
      for (const int key : keys) {
        if (key < -32768 || key > 32767) continue;
        const auto k = static_cast<std::int16_t>(key);
        ASSERT_EQ(table.of(k), counterpart_of(k, direction, tables)) << "key " << key;
      }
    }
  }
}

// Made from the rows in effect: rows above the count, which an earlier load left, are not
// read, and the extremes of the range are keys like any other.
TEST(CounterpartTable, ReadsOnlyTheRowsInEffect) {
  PairTables tables = table_of({{-32768, 32767}, {32767, -32768}, {5, 6}});
  tables.row_count = 2;
  const CounterpartTable by_colour(Direction::kColourToWidth, tables);
  EXPECT_EQ(by_colour.of(-32768), 32767);
  EXPECT_EQ(by_colour.of(32767), std::nullopt);
  EXPECT_EQ(by_colour.of(5), std::nullopt);
  const CounterpartTable by_width(Direction::kWidthToColour, tables);
  EXPECT_EQ(by_width.of(-32768), 32767);
  EXPECT_EQ(by_width.of(32767), std::nullopt);
  EXPECT_EQ(by_width.of(6), std::nullopt);
}

}  // namespace
}  // namespace penmap
