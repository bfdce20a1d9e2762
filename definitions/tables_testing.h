// For tests and benchmarks: conversion tables written out as pairs.
#pragma once

#include <initializer_list>
#include <ostream>
#include <utility>

#include "definitions/pair_table.h"

namespace penmap {

// Tables holding pairs (colour, width) in file order, as a load of them would.
inline PairTables table_of(std::initializer_list<std::pair<int, int>> pairs) {
  PairTables t;
  for (const auto& [colour, width] : pairs) {
    store_pair(t, static_cast<std::int16_t>(colour), static_cast<std::int16_t>(width));
  }
  return t;
}

// How a test's failure shows a pair.
inline void PrintTo(const Pair& pair, std::ostream* os) {
  *os << "{" << pair.colour << ", " << pair.width << "}";
}

// The tables of the default definition file.
inline PairTables default_tables() {
  return table_of({{7, 1}, {3, 2}, {2, 3}, {1, 4}, {5, 5}, {6, 6}});
}

}  // namespace penmap
