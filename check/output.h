// Where a report goes: UTF-8 text gathered and written a piece at a time, so that a report
// of any length needs the memory of one piece.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace penmap::check {

// Raised when the report cannot be written (a full disk, a closed pipe).
struct OutputError {};

class Output {
 public:
  // write: writes its bytes and returns false when they could not be written.
  explicit Output(std::function<bool(std::string_view)> write) : write_(std::move(write)) {}

  // Where the text goes; add line ends with end_line.
  std::string& text() { return text_; }
  // Ends the line, and writes what is gathered once it is large. Raises OutputError.
  void end_line() {
    text_ += '\n';
    if (text_.size() >= kPiece) flush();
  }
  void line(std::string_view utf8) {
    text_ += utf8;
    end_line();
  }
  // Writes what is gathered. Raises OutputError.
  void flush() {
    if (text_.empty()) return;
    if (!write_(text_)) throw OutputError{};
    text_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  std::function<bool(std::string_view)> write_;
  std::string text_;
};

}  // namespace penmap::check
