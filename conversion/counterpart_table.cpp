#include "conversion/counterpart_table.h"

namespace penmap {

CounterpartTable::CounterpartTable(Direction direction, const PairTables& tables)
    : direction_(direction), counterparts_(65536, -1) {
  const bool by_colour = direction == Direction::kColourToWidth;
  // In file order, so that the last row that holds a key decides; a negative counterpart
  // there stands for none, whatever an earlier row gave.
  for (const Pair& pair : tables.pairs()) {
    const std::int16_t key = by_colour ? pair.colour : pair.width;
    const std::int16_t counterpart = by_colour ? pair.width : pair.colour;
    counterparts_[index_of(key)] = counterpart;
  }
}

}  // namespace penmap
