// The conversion tables: the colour-width pairs of the active definition file, in file order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace penmap {

inline constexpr int kMaxPairs = 256;

// One row of the tables: a JW-Cad colour and the Kurvan width paired with it.
struct Pair {
  std::int16_t colour = 0;
  std::int16_t width = 0;
  friend bool operator==(const Pair&, const Pair&) = default;
};

struct PairTables {
  // rows[0] .. rows[row_count - 1] are in effect. Rows from row_count on keep what an
  // earlier load left.
  std::array<Pair, kMaxPairs> rows{};
  std::int16_t row_count = 0;

  // The rows in effect.
  std::span<const Pair> pairs() const { return {rows.data(), static_cast<std::size_t>(row_count)}; }
};

// Stores a pair in the next row as a load does; once row_count is at the limit, every
// further pair overwrites the last row. Returns the row's index.
std::size_t store_pair(PairTables& tables, std::int16_t colour, std::int16_t width);

}  // namespace penmap
