/*
 * Checks overview rows as whole strings: tables built with table_of go through rows_of, which
 * gathers each row overview_row gives.
 */
#include "definitions/overview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/tables_testing.h"

namespace penmap {
namespace {

// The rows the overview lists for tables: one from each kOverviewPairsPerRow-th pair on.
std::vector<std::string> rows_of(const PairTables& tables) {
  std::vector<std::string> rows;
  // The bound keeps first below row_count, as overview_row requires: five pairs give calls at 0
  // and 4, an empty table none.
  for (std::size_t i = 0; i < tables.pairs().size(); i += kOverviewPairsPerRow) {
    rows.push_back(overview_row(tables, i));
  }
  return rows;
}

TEST(Overview, FourPairsARowOfThePairsInEffect) {
  const std::string one = "    1 --  1 ", two = "    2 --  2 ", filler = "      ";
  PairTables left = table_of({{1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}, {2, 2}});
  // Only the count drops; rows 3 to 6 still hold pairs, which must not be listed.
  left.row_count = 2;  // a later, shorter load
  // In the last case 1000 does not fit three places, so it is written whole after a % and the row
  // grows from 12 to 14 characters.
  struct Case {
    const char* what;
    PairTables tables;
    std::vector<std::string> rows;
  } cases[] = {
      {"none", table_of({}), {}},
      {"one", table_of({{1, 1}}), {one}},
      {"four",
       table_of({{1, 1}, {2, 2}, {1, 1}, {2, 2}}),
       {one + filler + two + filler + one + filler + two}},
      {"five",
       table_of({{1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}}),
       {one + filler + two + filler + one + filler + two, one}},
      {"rows past the count are not listed", left, {one + filler + two}},
      {"wide and negative", table_of({{-5, 1000}}), {"   -5 --%1000 "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows_of(c.tables), c.rows) << c.what;
  }
}

}  // namespace
}  // namespace penmap
