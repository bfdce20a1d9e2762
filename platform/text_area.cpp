#include "platform/text_area.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "util/cp932_lead.h"

namespace penmap::platform {

namespace {

// Copies the n bytes at from to to, sixteen at a time (the last ones overlapping), and
// tells whether any of them is 0x80 or above.
bool copy_and_test_high(char* to, const char* from, std::size_t n) {
  std::uint64_t all = 0;
  const auto move8 = [&](std::size_t at) {
    std::uint64_t v;
    std::memcpy(&v, from + at, 8);
    std::memcpy(to + at, &v, 8);
    all |= v;
  };
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
      move8(i);
      move8(i + 8);
    }
    move8(n - 16);
    move8(n - 8);
  } else if (n >= 8) {
    move8(0);
    move8(n - 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      to[i] = from[i];
      all |= static_cast<unsigned char>(from[i]);
    }
  }
  return (all & 0x8080808080808080u) != 0;
}

}  // namespace

TextArea::TextArea(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      window_rows_(rows),
      lines_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' ')),
      written_(static_cast<std::size_t>(rows), 0),
      used_(static_cast<std::size_t>(rows), 0) {}

int TextArea::line_of(int r) const {
  if (r < window_first_ || r >= window_first_ + window_rows_) return r;
  int k = r - window_first_ + turned_;
  if (k >= window_rows_) k -= window_rows_;
  return window_first_ + k;
}

void TextArea::set_window(int first, int count) {
  // The old window's ring is put straight first: rows keep their text.
  const auto straighten = [&](auto& v) {
    const auto begin = v.begin() + window_first_;
    std::rotate(begin, begin + turned_, begin + window_rows_);
  };
  straighten(lines_);
  straighten(written_);
  straighten(used_);
  turned_ = 0;
  window_first_ = first;
  window_rows_ = count;
  cursor_row_ = first;
  cursor_col_ = 0;
  ++version_;
}

void TextArea::blank_rest(int line) const {
  const auto i = static_cast<std::size_t>(line);
  if (used_[i] <= written_[i]) return;
  std::fill(lines_[i].begin() + written_[i], lines_[i].begin() + used_[i], ' ');
  used_[i] = written_[i];
}

void TextArea::blank(int line) {
  written_[static_cast<std::size_t>(line)] = 0;
  blank_rest(line);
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
  const auto line = static_cast<std::size_t>(line_of(cursor_row_));
  char* const at = lines_[line].data() + cursor_col_;
  // The bytes go in at once. Only a double-byte character on the last column does not
  // fit whole; the column then keeps what it showed.
  const char last = at[limit - 1];
  std::size_t n = limit;
  if (copy_and_test_high(at, bytes.data(), limit)) {
    n = 0;
    while (n < limit) {
      const std::size_t length =
          util::is_cp932_lead(static_cast<unsigned char>(bytes[n])) && n + 1 < bytes.size() ? 2 : 1;
      if (n + length > room) break;
      n += length;
    }
    if (n < limit) at[limit - 1] = last;
  }
  const int end = cursor_col_ + static_cast<int>(n);
  written_[line] = std::max(written_[line], end);
  used_[line] = std::max(used_[line], end);
  // What was cut off stays cut off: nothing more is shown on this row.
  cursor_col_ = n < bytes.size() ? columns_ : end;
  ++version_;
}

void TextArea::end_line() {
  const int last = window_first_ + window_rows_ - 1;
  if (cursor_row_ >= last) {
    // The window's rows turn round by one: the top one becomes the new last row, blank
    // as soon as anyone looks.
    turned_ = turned_ + 1 == window_rows_ ? 0 : turned_ + 1;
    written_[static_cast<std::size_t>(line_of(last))] = 0;
    cursor_row_ = last;
  } else {
    ++cursor_row_;
  }
  cursor_col_ = 0;
  ++version_;
}

std::string_view TextArea::row(int r) const {
  const int line = line_of(r);
  blank_rest(line);
  return lines_[static_cast<std::size_t>(line)];
}

std::string TextArea::trimmed_row(int r) const {
  const std::string_view text = row(r);
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

ShownRows::ShownRows(const TextArea& area) : version_(area.version()) {
  for (int r = 0; r < area.rows(); ++r) rows_.emplace_back(area.row(r));
}

std::vector<int> ShownRows::take_changes(const TextArea& area) {
  std::vector<int> changed;
  if (area.version() == version_) return changed;
  version_ = area.version();
  rows_.resize(static_cast<std::size_t>(area.rows()));
  for (int r = 0; r < area.rows(); ++r) {
    std::string& shown = rows_[static_cast<std::size_t>(r)];
    const std::string_view now = area.row(r);
    if (shown == now) continue;
    shown.assign(now);
    changed.push_back(r);
  }
  return changed;
}

}  // namespace penmap::platform
