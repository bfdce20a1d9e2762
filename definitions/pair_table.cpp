#include "definitions/pair_table.h"

#include <cstddef>

namespace penmap {

int store_pair(PairTables& tables, std::int16_t colour, std::int16_t width) {
  if (tables.row_count < kMaxPairs) ++tables.row_count;
  auto& row = tables.rows[static_cast<std::size_t>(tables.row_count)];
  row[1] = colour;
  row[2] = width;
  return tables.row_count;
}

}  // namespace penmap
