// The form's fonts on Windows, at a DPI: the text area's, fitted to its grid, and the
// controls', with the Japanese characters of their texts.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/form.h"

namespace penmap::platform {

struct GdiDeleter {
  void operator()(void* object) const {
    if (object != nullptr) DeleteObject(static_cast<HGDIOBJ>(object));
  }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiDeleter>;

// Pixels at 96 DPI scaled to dpi.
inline int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// The width of a half-width cell and the height of a line in a font.
struct FontCell {
  int width = 0, height = 0;
};

// The text area's font: the face asked for at the row height; when Windows gives one whose
// half-width characters are wider than a cell, the same face narrowed to the cell, then
// smaller, until the characters fit their cells and rows. fitted gets what they take.
UniqueFont make_text_font(const FontRequest& request, int dpi, FontCell* fitted);

// The controls' font. When the face with the character set asked for has no glyphs for
// texts (FixedSys outside Japanese Windows), the same face with the Shift-JIS character
// set, for which Windows gives a font that has them.
UniqueFont make_control_font(const FontRequest& request, int dpi, const std::wstring& texts);

}  // namespace penmap::platform
