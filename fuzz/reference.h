// Plain models of the text rules that the fuzz targets hold the project code against.
// They are written from the rules, not from the code, and favour clarity over speed.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penmap::fuzz {

inline constexpr std::size_t kLineLimit = 32767;

// --- line reading -------------------------------------------------------------------------

struct ReadModel {
  // The lines read until the end test is true, or until the line that grew too long.
  std::vector<std::string> lines;
  // Reading stopped at a line of more than 32,767 bytes.
  bool too_long = false;
  // At the end, the final 0x1A is still there to be read (as an empty line).
  bool eof_byte_left = false;
};

// CR ends a line and takes a LF right after it; NUL is dropped; a 0x1A that is the last
// byte ends the data; a lone LF is an ordinary byte.
inline ReadModel read_model(std::string_view b) {
  ReadModel m;
  const std::size_t n = b.size();
  std::size_t pos = 0;
  const auto at_end = [&] { return pos >= n || (pos + 1 == n && b[pos] == '\x1a'); };
  while (!at_end()) {
    std::string line;
    while (pos < n) {
      // Ordinary bytes in one go.
      std::size_t stop = pos;
      while (stop < n && b[stop] != '\r' && b[stop] != '\0' && b[stop] != '\x1a') ++stop;
      if (stop - pos > kLineLimit - line.size()) {
        m.too_long = true;
        return m;
      }
      line.append(b.substr(pos, stop - pos));
      pos = stop;
      if (pos == n) break;
      const char c = b[pos++];
      if (c == '\r') {
        if (pos < n && b[pos] == '\n') ++pos;
        break;
      }
      if (c == '\0') continue;
      if (c == '\x1a' && pos == n) break;
      if (line.size() == kLineLimit) {
        m.too_long = true;
        return m;
      }
      line += c;
    }
    m.lines.push_back(std::move(line));
  }
  m.eof_byte_left = pos + 1 == n;
  return m;
}

// The bytes a file gets when the lines are written and the file is closed.
inline std::string written_file(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  out += '\x1a';
  return out;
}

// --- fields ----------------------------------------------------------------------------------

// The maximal runs of bytes above 0x20 (views into line), at most limit of them.
inline std::vector<std::string_view> runs(std::string_view line, std::size_t limit = 1000) {
  std::vector<std::string_view> out;
  const auto is_field_byte = [&](std::size_t i) {
    return static_cast<unsigned char>(line[i]) > 0x20;
  };
  std::size_t i = 0;
  while (out.size() < limit) {
    while (i < line.size() && !is_field_byte(i)) ++i;
    if (i == line.size()) break;
    const std::size_t begin = i;
    while (i < line.size() && is_field_byte(i)) ++i;
    out.push_back(line.substr(begin, i - begin));
  }
  return out;
}

// --- numbers ---------------------------------------------------------------------------------

// The nearest whole number, a half to the even one; nullopt outside -32768..32767.
inline std::optional<std::int16_t> round_half_even(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double f = std::floor(v);
  const double d = v - f;  // exact for every finite double
  double r = f;
  if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1;
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

struct NumberModel {
  enum Kind {
    kValue,     // the value is known exactly
    kOverflow,  // beyond double precision: error 6
    kTiny,      // below the normal range: 0 or the tiny value
    kUnsure,    // a radix number too long for the model to know exactly
  };
  Kind kind = kValue;
  double value = 0;
};

// The numeric conversion of a text: leading blanks; "&H"/"&O" digits; else a decimal number
// up to the first blank (sign, digits, "." and digits, an exponent E/e/D/d with digits),
// whatever follows it ignored; anything else is 0. Decimal values come from strtod.
inline NumberModel number_model(std::string_view s) {
  const auto at = [&](std::size_t k) -> int {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : -1;
  };
  const auto is_digit = [](int c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (at(i) == ' ') ++i;
  const int c = at(i);
  if (c == '&') {
    const int letter = at(i + 1);
    int base = 0;
    if (letter == 'H' || letter == 'h') base = 16;
    if (letter == 'O' || letter == 'o') base = 8;
    if (base == 0) return {};
    std::uint64_t v = 0;
    int bits = 0;  // significant bits so far
    for (std::size_t k = i + 2;; ++k) {
      const int ch = at(k);
      int d = -1;
      if (is_digit(ch)) d = ch - '0';
      if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      if (d < 0 || d >= base) break;
      if (bits > 0 || d > 0) bits += base == 16 ? 4 : 3;
      if (bits <= 52) v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    if (bits <= 52) return {NumberModel::kValue, static_cast<double>(v)};
    if (bits > 1030) return {NumberModel::kOverflow, 0};
    return {NumberModel::kUnsure, 0};
  }
  const int next = at(i + 1);
  const bool decimal = is_digit(c) || (c == '.' && is_digit(next)) ||
                       ((c == '+' || c == '-') && (is_digit(next) || next == '.'));
  if (!decimal) return {};
  std::string text;  // the number in strtod's spelling
  std::size_t k = i;
  if (at(k) == '+' || at(k) == '-') text += static_cast<char>(at(k++));
  std::size_t digits = 0;
  while (is_digit(at(k))) text += static_cast<char>(at(k++)), ++digits;
  if (at(k) == '.') {
    text += static_cast<char>(at(k++));
    while (is_digit(at(k))) text += static_cast<char>(at(k++)), ++digits;
  }
  if (digits == 0) return {};  // "+." or "-.x"
  const int e = at(k);
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    std::size_t j = k + 1;
    std::string exponent = "e";
    if (at(j) == '+' || at(j) == '-') exponent += static_cast<char>(at(j++));
    if (is_digit(at(j))) {
      while (is_digit(at(j))) exponent += static_cast<char>(at(j++));
      text += exponent;
    }
  }
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) {
    if (std::isinf(v)) return {NumberModel::kOverflow, 0};
    return {NumberModel::kTiny, v};
  }
  return {NumberModel::kValue, v};
}

}  // namespace penmap::fuzz
