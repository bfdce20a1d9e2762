// The conversion tables: the colour-width pairs of the active definition file, in file order.
#pragma once

#include <array>
#include <cstdint>

namespace penmap {

inline constexpr int kMaxPairs = 256;

struct PairTables {
  // Rows 1..row_count: column 1 the JW-Cad colour, column 2 the Kurvan width. Row 0 and
  // column 0 are never used. Rows above row_count keep what an earlier load left.
  std::array<std::array<std::int16_t, 3>, kMaxPairs + 1> rows{};
  std::int16_t row_count = 0;
};

// Stores a pair in the next row as a load does; once row_count is at the limit, every
// further pair overwrites the last row. Returns the row.
int store_pair(PairTables& tables, std::int16_t colour, std::int16_t width);

}  // namespace penmap
