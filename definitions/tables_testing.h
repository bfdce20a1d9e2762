// For tests and benchmarks: conversion tables written out as pairs.
#pragma once

#include <initializer_list>
#include <utility>

#include "definitions/pair_table.h"

namespace penmap {

// Tables holding pairs (colour, width) in rows 1 onward, as a load of them would.
inline PairTables table_of(std::initializer_list<std::pair<int, int>> pairs) {
  PairTables t;
  for (const auto& [colour, width] : pairs) {
    ++t.row_count;
    t.rows[static_cast<std::size_t>(t.row_count)] = {0, static_cast<std::int16_t>(colour),
                                                     static_cast<std::int16_t>(width)};
  }
  return t;
}

// The tables of the default definition file.
inline PairTables default_tables() {
  return table_of({{7, 1}, {3, 2}, {2, 3}, {1, 4}, {5, 5}, {6, 6}});
}

}  // namespace penmap
