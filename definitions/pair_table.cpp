/*
 * Appends pairs to tables of fixed size, with row_count as the write position.
 */
#include "definitions/pair_table.h"

namespace penmap {

std::size_t store_pair(PairTables& tables, std::int16_t colour, std::int16_t width) {
  if (tables.row_count < kMaxPairs) ++tables.row_count;
  // An empty table gives index 0, a full one 255.
  const std::size_t index = static_cast<std::size_t>(tables.row_count) - 1;
  tables.rows[index] = {.colour = colour, .width = width};
  return index;
}

}  // namespace penmap
