/*
 * Turns code page 932 bytes into UTF-16, either as running text or as a row in which the cells add
 * up to the number of bytes.
 */
#include "platform/win32/win32_text.h"

#include <windows.h>

#include "platform/cp932.h"
#include "platform/text_area.h"
#include "platform/win32/wide.h"
#include "util/cp932_lead.h"

namespace penmap::platform {

std::wstring cp932_to_shown(std::string_view bytes) {
  std::optional<std::wstring> wide = wide_of_cp932(bytes);
  return wide ? std::move(*wide) : utf8_to_utf16(cp932_to_display(bytes));
}

RowText row_text(std::string_view row) {
  RowText out;
  auto add = [&out](std::wstring_view text, int cells) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      out.text += text[k];
      // A character of two UTF-16 units has its width on the first and 0 on the second.
      out.cells.push_back(k == 0 ? cells : 0);
    }
  };
  std::size_t i = 0;
  while (i < row.size()) {
    const auto b = static_cast<unsigned char>(row[i]);
    // A lead byte ending the row has no partner and is taken alone.
    const std::size_t length = util::is_cp932_lead(b) && i + 1 < row.size() ? 2 : 1;
    if (length == 1 && (b <= 0x20 || b == 0x7F)) {
      add(L" ", 1);
    } else if (length == 1 && b < 0x80) {
      add(std::wstring(1, static_cast<wchar_t>(b)), 1);
    } else {
      const std::wstring text = wide_of_cp932(row.substr(i, length)).value_or(std::wstring());
      // An undecodable pair becomes one U+FFFD two cells wide, keeping later columns in place.
      add(text.empty() ? std::wstring_view(L"\xfffd") : std::wstring_view(text),
          static_cast<int>(length));
    }
    i += length;
  }
  return out;
}

}  // namespace penmap::platform
