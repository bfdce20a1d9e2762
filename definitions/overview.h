// The settings overview as the form lists it: a header line, then the pairs of the tables,
// four to a row, each under a label of the header.
#pragma once

#include <string>

#include "definitions/pair_table.h"

namespace penmap {

// Four labels "JW(色)--Ku(太)" with 4 blanks between them.
std::string overview_header();

// The row of the pairs in rows first .. first+3 of the tables (fewer at row_count), each
// through the picture "  ### --### ", with 6 blanks between two of them.
// REQUIRES: 1 <= first <= row_count.
std::string overview_row(const PairTables& tables, int first);

}  // namespace penmap
