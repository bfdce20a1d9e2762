// The counterpart of every key the drawing can hold, made once from the conversion tables,
// so that a record's lookup is one read however many rows the tables hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "conversion/direction.h"
#include "definitions/pair_table.h"

namespace penmap {

class CounterpartTable {
 public:
  // The counterparts in direction of the rows of tables in effect now: a later change of
  // tables is not seen.
  CounterpartTable(Direction direction, const PairTables& tables);

  Direction direction() const { return direction_; }

  // What counterpart_of(key, direction(), tables) gives for the tables it was made from.
  std::optional<std::int16_t> of(std::int16_t key) const {
    const std::int16_t counterpart = counterparts_[index_of(key)];
    if (counterpart < 0) return std::nullopt;
    return counterpart;
  }

 private:
  static std::size_t index_of(std::int16_t key) {
    const int index = key + 32768;
    return static_cast<std::size_t>(index);
  }
  Direction direction_;
  std::vector<std::int16_t> counterparts_;  // by index_of(key); negative: none
};

}  // namespace penmap
