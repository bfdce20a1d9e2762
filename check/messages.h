// What the definition-file check says, in UTF-8: the reading of each line, the notes, the
// file read and why, from the texts of messages/check_report.txt. Bytes of the file (its
// lines, fields, names) are shown so that every byte stays visible and none can join the
// character after it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "check/check.h"

namespace penmap::check {

// One value put into a text: UTF-8 text, or a number.
class Value {
 public:
  Value(std::string_view text) : text_(text) {}  // NOLINT: values convert
  Value(const std::string& text) : text_(text) {}
  Value(long long number);
  Value(int number) : Value(static_cast<long long>(number)) {}
  std::string_view text() const { return size_ ? std::string_view(digits_, size_) : text_; }

 private:
  std::string_view text_;
  char digits_[24] = {};
  unsigned char size_ = 0;
};

// Appends pattern to out with each "$" replaced by the next value.
void append_format(std::string& out, std::string_view pattern, std::initializer_list<Value> values);
std::string format(std::string_view pattern, std::initializer_list<Value> values);
// "3, 7, 12": line numbers for a text.
template <typename Numbers>
std::string line_list(const Numbers& lines) {
  std::string out;
  for (const auto n : lines) {
    append_format(out, out.empty() ? "$" : ", $", {static_cast<long long>(n)});
  }
  return out;
}

// Code page 932 bytes as UTF-8 for the report: control bytes other than the tab, and every
// byte that is no character of code page 932 (a lone lead byte too), as \xNN; cut after
// limit bytes with "...".
void append_shown(std::string& out, std::string_view cp932, std::size_t limit = std::string::npos);
std::string shown(std::string_view cp932, std::size_t limit = std::string::npos);
// A file name as shown: "（空）" for none.
std::string shown_name(std::string_view cp932);
// "エラー 63: ファイルが見つかりません": the number and its meaning.
std::string error_text(int number);
// "NAME を開けません（エラー N: …）": the file (code page 932) that could not be opened.
std::string open_error_text(std::string_view cp932_name, int number);

// The notes, UTF-8.
void append_message(std::string& out, const Line& line, const Finding& finding);
std::string message(const Line& line, const Finding& finding);
std::string message(const Report& report, FileNote note);
// "3, 7, 12" or "3, 7, 12, 20, 31 …": the first lines of a sample, and a mark when there are
// more.
std::string sample_lines(const LineSample& sample);
// A pair, the reason a line gives none, or what stops the tool.
void append_reading(std::string& out, const Line& line);
std::string reading_text(const Line& line);
// Which file was read and why.
std::string source_text(const Report& report);

}  // namespace penmap::check
