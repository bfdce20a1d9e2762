// Texts on their way to Windows: UTF-16, converted from the program's code page 932 bytes
// (never through the system code page), and one row of the text area laid out in cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/wide.h"

namespace penmap::platform {

// Code page 932 bytes as the user reads them; a byte that does not decode shows as "\xNN".
std::wstring cp932_to_shown(std::string_view bytes);

// One row of the text area as the characters to draw and the cells each takes: a
// single-byte character one, a double-byte one two. Blanks and control bytes are blanks;
// a byte that does not decode is U+FFFD in its one cell.
struct RowText {
  std::wstring text;
  std::vector<int> cells;  // one entry per UTF-16 unit of text
};
RowText row_text(std::string_view row);

}  // namespace penmap::platform
