#include "definitions/pair_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "definitions/tables_testing.h"

namespace penmap {
namespace {

TEST(StorePair, NextRowThenTheLastRowOverAndOver) {
  PairTables t;
  t.row_count = 255;
  EXPECT_EQ(store_pair(t, 1, 2), 255u);
  EXPECT_EQ(store_pair(t, 3, 4), 255u);
  EXPECT_EQ(t.row_count, 256);
  EXPECT_EQ(t.rows[254], Pair{});
  EXPECT_EQ(t.rows[255], (Pair{.colour = 3, .width = 4}));
}

// A load starts the count again: the pairs in effect are its own, the rows after them what
// an earlier load left.
TEST(PairTables, ThePairsInEffectAreTheCountedOnes) {
  PairTables t = table_of({{1, 1}, {2, 2}, {3, 3}});
  t.row_count = 0;
  store_pair(t, 9, 9);
  EXPECT_EQ(std::vector<Pair>(t.pairs().begin(), t.pairs().end()),
            (std::vector<Pair>{{.colour = 9, .width = 9}}));
  EXPECT_EQ(t.rows[1], (Pair{.colour = 2, .width = 2}));
  EXPECT_EQ(t.rows[2], (Pair{.colour = 3, .width = 3}));
}

}  // namespace
}  // namespace penmap
