// How one row of the text area falls into cells: a single-byte character takes one cell, a
// double-byte one two, whatever widths the font gives them. Blanks and control bytes show
// nothing and get no entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::platform {

struct CellText {
  int column = 0;
  int cells = 1;           // 1 or 2
  std::string text;        // UTF-8, for display only
  unsigned char byte = 0;  // the byte of a single-byte character, 0 for a double-byte one
};

std::vector<CellText> layout_row(std::string_view row);

}  // namespace penmap::platform
