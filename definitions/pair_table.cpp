/*
 * Appends a pair to the tables, raising the count first so that an empty table fills row 1.
 */
#include "definitions/pair_table.h"

#include <cstddef>

namespace penmap {

int store_pair(PairTables& tables, std::int16_t colour, std::int16_t width) {
  if (tables.PAIR_COUNT < kMaxPairs) ++tables.PAIR_COUNT;
  auto& row = tables.PAIR_TABLE[static_cast<std::size_t>(tables.PAIR_COUNT)];
  row[1] = colour;
  row[2] = width;
  return tables.PAIR_COUNT;
}

}  // namespace penmap
