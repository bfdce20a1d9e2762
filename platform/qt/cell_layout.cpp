#include "platform/qt/cell_layout.h"

#include "platform/cp932.h"
#include "platform/text_area.h"
#include "util/cp932_lead.h"

namespace penmap::platform {

std::vector<CellText> layout_row(std::string_view row) {
  std::vector<CellText> out;
  std::size_t i = 0;
  while (i < row.size()) {
    const auto b = static_cast<unsigned char>(row[i]);
    const int column = static_cast<int>(i);
    if (util::is_cp932_lead(b) && i + 1 < row.size()) {
      out.push_back({column, 2, cp932_to_display(row.substr(i, 2)), 0});
      i += 2;
      continue;
    }
    ++i;
    if (b <= 0x20 || b == 0x7F) continue;  // blank, tab and the other control bytes
    // ASCII decodes to itself; the rest of the single-byte range goes through the table.
    out.push_back(
        {column, 1,
         b < 0x80 ? std::string(1, static_cast<char>(b)) : cp932_to_display(row.substr(i - 1, 1)),
         b});
  }
  return out;
}

}  // namespace penmap::platform
