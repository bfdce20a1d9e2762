// The settings overview as the form lists it: a header line, then the pairs of the tables,
// four to a row, each under a label of the header.
#pragma once

#include <cstddef>
#include <string>

#include "definitions/pair_table.h"

namespace penmap {

// The pairs a row of the overview lists.
inline constexpr std::size_t kOverviewPairsPerRow = 4;

// One label "JW(色)--Ku(太)" for each pair of a row, with 4 blanks between them.
std::string overview_header();

// The row of the pairs in effect from index first on, kOverviewPairsPerRow of them (fewer
// at the end), each through the picture "  ### --### ", with 6 blanks between two of them.
// REQUIRES: first < row_count.
std::string overview_row(const PairTables& tables, std::size_t first);

}  // namespace penmap
