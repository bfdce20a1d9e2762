#include "text/strings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "errors/error.h"

namespace penmap::text {
namespace {

constexpr int kMaxPosition = 32767;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of base (8 or 16), or -1.
int digit_value(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') {
    d = c - '0';
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    d = c - 'A' + 10;
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    d = c - 'a' + 10;
  }
  return d < base ? d : -1;
}

// &H / &O digits up to the first other byte, as an unsigned number; used counts them.
double radix_value(std::string_view digits, int base, std::size_t& used) {
  double v = 0;
  used = 0;
  for (char c : digits) {
    const int d = digit_value(c, base);
    if (d < 0) break;
    v = v * base + d;
    ++used;
  }
  if (!std::isfinite(v)) throw Error(err::kOverflow);
  return v;
}

// from_chars reports overflow and underflow alike; the decimal magnitude of the text tells
// them apart (only overflow is an error, a tiny number is 0).
bool is_overflow(std::string_view int_digits, std::string_view frac_digits, long long exponent) {
  std::size_t lead = int_digits.find_first_not_of('0');
  long long magnitude;
  if (lead != std::string_view::npos) {
    magnitude = static_cast<long long>(int_digits.size() - lead);
  } else {
    const std::size_t zeros = frac_digits.find_first_not_of('0');
    if (zeros == std::string_view::npos) return false;
    magnitude = -static_cast<long long>(zeros);
  }
  return magnitude + exponent > 0;
}

// A decimal number at the start of t (t holds no blank): sign, digits, fraction, exponent
// E/e/D/d; whatever follows it is ignored. used: the bytes of the number (0: none).
double decimal_value(std::string_view t, std::size_t& used) {
  used = 0;
  const std::size_t n = t.size();
  std::size_t j = 0;
  bool negative = false;
  if (j < n && (t[j] == '+' || t[j] == '-')) {
    negative = t[j] == '-';
    ++j;
  }
  const std::size_t mantissa = j;
  while (j < n && is_digit(t[j])) ++j;
  const std::string_view int_digits = t.substr(mantissa, j - mantissa);
  std::string_view frac_digits;
  if (j < n && t[j] == '.') {
    const std::size_t frac = ++j;
    while (j < n && is_digit(t[j])) ++j;
    frac_digits = t.substr(frac, j - frac);
  }
  if (int_digits.empty() && frac_digits.empty()) return 0;

  std::size_t end = j;
  bool d_exponent = false;
  long long exponent = 0;
  if (j < n && (t[j] == 'E' || t[j] == 'e' || t[j] == 'D' || t[j] == 'd')) {
    std::size_t k = j + 1;
    bool exp_negative = false;
    if (k < n && (t[k] == '+' || t[k] == '-')) {
      exp_negative = t[k] == '-';
      ++k;
    }
    const std::size_t exp_digits = k;
    while (k < n && is_digit(t[k])) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (t[k] - '0');
      ++k;
    }
    if (k > exp_digits) {  // an exponent letter without digits is not part of the number
      d_exponent = t[j] == 'D' || t[j] == 'd';
      if (exp_negative) exponent = -exponent;
      end = k;
    } else {
      exponent = 0;
    }
  }

  used = end;
  const std::string_view number = t.substr(mantissa, end - mantissa);
  double v = 0;
  std::from_chars_result r;
  if (!d_exponent) {
    r = std::from_chars(number.data(), number.data() + number.size(), v);
  } else {
    // from_chars knows only "e": the text is copied to change the exponent letter; numbers
    // that fit the small buffer (all real ones) need no allocation.
    char small[64];
    std::string large;
    char* buffer = small;
    if (number.size() > sizeof small) {
      large.assign(number);
      buffer = large.data();
    } else {
      std::memcpy(small, number.data(), number.size());
    }
    buffer[j - mantissa] = 'e';
    r = std::from_chars(buffer, buffer + number.size(), v);
  }
  if (r.ec == std::errc::result_out_of_range) {
    if (is_overflow(int_digits, frac_digits, exponent)) throw Error(err::kOverflow);
    v = 0;
  }
  return negative ? -v : v;
}

}  // namespace

std::string_view left(std::string_view s, long count) {
  if (count < 0) throw Error(err::kInvalidCall);
  return s.substr(0, static_cast<std::size_t>(count));
}

std::string_view mid(std::string_view s, long start, long count) {
  // count -1 is the omitted count: to the end.
  if (start < 1 || count < -1) throw Error(err::kInvalidCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= s.size()) return {};
  return count == -1 ? s.substr(from) : s.substr(from, static_cast<std::size_t>(count));
}

int search(long start, std::string_view s, std::string_view pattern) {
  if (start < 1) throw Error(err::kInvalidCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (s.empty() || from >= s.size() || s.size() < pattern.size()) return 0;
  const std::size_t found = pattern.empty() ? from : s.find(pattern, from);
  if (found == std::string_view::npos) return 0;
  if (found + 1 > static_cast<std::size_t>(kMaxPosition)) throw Error(err::kOverflow);
  return static_cast<int>(found + 1);
}

char* put_number_text(char* out, std::int16_t value) {
  const int v = value;
  *out = v < 0 ? '-' : ' ';
  return std::to_chars(out + 1, out + kNumberTextMax, v < 0 ? -v : v).ptr;
}

void append_number_text(std::string& out, std::int16_t value) {
  char text[kNumberTextMax];
  out.append(text, put_number_text(text, value));
}

std::string number_text(std::int16_t value) {
  std::string out;
  append_number_text(out, value);
  return out;
}

namespace {

// The numeric conversion; used: the bytes it reads, leading blanks and a type mark right
// after the number included, 0 when there is no number.
double numeric_scan(std::string_view s, std::size_t& used) {
  used = 0;
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::string_view t = s.substr(first);
  const char c = t[0];
  const char next = t.size() > 1 ? t[1] : '\0';
  double v = 0;
  std::size_t n = 0;
  if (c == '&') {
    if (next == 'H' || next == 'h') {
      v = radix_value(t.substr(2), 16, n);
    } else if (next == 'O' || next == 'o') {
      v = radix_value(t.substr(2), 8, n);
    }
    if (n > 0) n += 2;
  } else if (is_digit(c) || (c == '.' && is_digit(next)) ||
             ((c == '+' || c == '-') && (is_digit(next) || next == '.'))) {
    v = decimal_value(t.substr(0, t.find(' ')), n);
  }
  if (n == 0) return 0;
  if (n < t.size() && std::string_view("%&!#").find(t[n]) != std::string_view::npos) ++n;
  used = first + n;
  return v;
}

}  // namespace

double numeric_value(std::string_view s) {
  std::size_t used;
  return numeric_scan(s, used);
}

std::size_t numeric_length(std::string_view s) {
  std::size_t used;
  numeric_scan(s, used);
  return used;
}

std::int16_t to_integer(double value) {
  // nearbyint in the default rounding mode rounds a half to the even neighbour.
  const double r = std::nearbyint(value);
  if (!(r >= std::numeric_limits<std::int16_t>::min() &&
        r <= std::numeric_limits<std::int16_t>::max())) {
    throw Error(err::kOverflow);
  }
  return static_cast<std::int16_t>(r);
}

std::int16_t integer_value(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (p == end) return to_integer(numeric_value(s));
  // Past 32768 the digits only decide between overflow and the slow path's verdict.
  int v = 0;
  for (const char* q = p; q != end; ++q) {
    if (!is_digit(*q)) return to_integer(numeric_value(s));
    if (v <= 32768) v = v * 10 + (*q - '0');
  }
  if (v > (negative ? 32768 : 32767)) throw Error(err::kOverflow);
  return static_cast<std::int16_t>(negative ? -v : v);
}

}  // namespace penmap::text
