#include "platform/text_area.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace penmap::platform {

TextArea::TextArea(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      window_rows_(rows),
      lines_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' ')),
      used_(static_cast<std::size_t>(rows), 0),
      slot_(static_cast<std::size_t>(rows)) {
  std::iota(slot_.begin(), slot_.end(), 0);
}

void TextArea::set_window(int first, int count) {
  window_first_ = first;
  window_rows_ = count;
  cursor_row_ = first;
  cursor_col_ = 0;
  ++version_;
}

void TextArea::blank(int line) {
  int& used = used_[static_cast<std::size_t>(line)];
  std::fill_n(lines_[static_cast<std::size_t>(line)].begin(), used, ' ');
  used = 0;
}

void TextArea::clear() {
  for (int line = 0; line < rows_; ++line) blank(line);
  cursor_row_ = window_first_;
  cursor_col_ = 0;
  ++version_;
}

void TextArea::print(std::string_view bytes) {
  if (cursor_col_ >= columns_ || bytes.empty()) return;
  // Only the bytes that fit are looked at: a long line costs no more than a short one.
  const std::size_t room = static_cast<std::size_t>(columns_ - cursor_col_);
  const std::size_t limit = std::min(bytes.size(), room);
  unsigned char high = 0;  // plain ASCII needs no walk through the characters
  for (std::size_t i = 0; i < limit; ++i) high |= static_cast<unsigned char>(bytes[i]);
  std::size_t n = limit;
  if (high & 0x80) {
    n = 0;
    while (n < limit) {
      const std::size_t length =
          is_cp932_lead(static_cast<unsigned char>(bytes[n])) && n + 1 < bytes.size() ? 2 : 1;
      if (n + length > room) break;
      n += length;
    }
  }
  const int line = slot_[static_cast<std::size_t>(cursor_row_)];
  std::memcpy(lines_[static_cast<std::size_t>(line)].data() + cursor_col_, bytes.data(), n);
  const int end = cursor_col_ + static_cast<int>(n);
  int& used = used_[static_cast<std::size_t>(line)];
  used = std::max(used, end);
  // What was cut off stays cut off: nothing more is shown on this row.
  cursor_col_ = n < bytes.size() ? columns_ : end;
  ++version_;
}

void TextArea::end_line() {
  const int last = window_first_ + window_rows_ - 1;
  if (cursor_row_ >= last) {
    // The window's rows turn round by one: the top one becomes the new, blank last row.
    const auto first = slot_.begin() + window_first_;
    std::rotate(first, first + 1, first + window_rows_);
    blank(slot_[static_cast<std::size_t>(last)]);
    cursor_row_ = last;
  } else {
    ++cursor_row_;
  }
  cursor_col_ = 0;
  ++version_;
}

std::string_view TextArea::row(int r) const {
  return lines_[static_cast<std::size_t>(slot_[static_cast<std::size_t>(r)])];
}

std::string TextArea::trimmed_row(int r) const {
  const std::string_view text = row(r);
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string format_using(std::string_view picture, const std::vector<int>& values) {
  std::string out;
  std::size_t next_value = 0;
  std::size_t i = 0;
  while (i < picture.size()) {
    if (picture[i] != '#') {
      out += picture[i++];
      continue;
    }
    std::size_t width = 0;
    while (i + width < picture.size() && picture[i + width] == '#') ++width;
    i += width;
    if (next_value >= values.size()) break;
    const std::string number = std::to_string(values[next_value++]);
    if (number.size() > width) {
      out += '%';
    } else {
      out.append(width - number.size(), ' ');
    }
    out += number;
  }
  return out;
}

}  // namespace penmap::platform
