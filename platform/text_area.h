// The form's text area: a grid of code page 932 bytes with a text output window that
// scrolls. Every back end keeps one; the desktop one paints it, the headless one reports it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::platform {

class TextArea {
 public:
  TextArea(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Makes rows first .. first+count-1 the output window. REQUIRES: they lie in the area.
  void set_window(int first, int count);
  int window_first() const { return window_first_; }
  int window_rows() const { return window_rows_; }

  // Blanks the whole area; the cursor goes to column 0 of the window's first row.
  void clear();
  // Prints bytes at the cursor; bytes beyond the last column are not shown (a double-byte
  // character that does not fit whole is not shown either).
  void print(std::string_view bytes);
  // Ends the line: the cursor goes to column 0 of the next row; on the window's last row
  // the window scrolls up one row instead.
  void end_line();

  // Row r of the area (columns bytes, blanks where nothing was printed).
  std::string_view row(int r) const;
  // Row r without its trailing blanks.
  std::string trimmed_row(int r) const;
  // Bumped on every change, so a painter can tell whether anything is new.
  unsigned long long version() const { return version_; }

 private:
  // The stored line that shows area row r.
  int line_of(int r) const;
  // Blanks what the stored line still holds beyond what was written on it since it last
  // became a new row: scrolling leaves that to the next reader of the row.
  void blank_rest(int line) const;
  // Blanks the whole stored line.
  void blank(int line);

  int columns_, rows_;
  int window_first_ = 0, window_rows_;
  int cursor_row_ = 0, cursor_col_ = 0;
  // The window's rows turn round in a ring, by this many rows, so scrolling moves no text.
  int turned_ = 0;
  mutable std::vector<std::string> lines_;
  std::vector<int> written_;       // per stored line: columns written since it became new
  mutable std::vector<int> used_;  // per stored line: columns that may not be blank
  unsigned long long version_ = 0;
};

// The rows of a text area as a painter last showed them, so that it repaints only the rows
// that changed.
class ShownRows {
 public:
  // Nothing shown yet: every row counts as changed.
  ShownRows() = default;
  // The area as it is now counts as shown.
  explicit ShownRows(const TextArea& area);
  // The rows that differ from what was last shown, in order; they count as shown from now.
  std::vector<int> take_changes(const TextArea& area);

 private:
  std::vector<std::string> rows_;
  unsigned long long version_ = ~0ull;
};

}  // namespace penmap::platform
