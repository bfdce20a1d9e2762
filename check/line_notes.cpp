#include "check/line_notes.h"

#include <algorithm>
#include <cmath>

#include "errors/error.h"
#include "messages/check.h"
#include "text/strings.h"
#include "util/cp932_lead.h"

namespace penmap::check {
namespace {

using messages::kWideBlank;
using messages::kWideMark;
// Separators writers put between the numbers: comma, semicolon, colon, slash, and the
// full-width comma and ideographic comma.
constexpr std::string_view kAsciiSeparators = ",;:/";
constexpr std::string_view kWideSeparators[] = {messages::kWideComma,
                                                messages::kWideIdeographicComma};

// The characters of a code page 932 text, one or two bytes each.
template <typename F>
void for_each_character(std::string_view s, F f) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n =
        util::is_cp932_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    f(s.substr(i, n));
    i += n;
  }
}

// The full-width digits stand in a row in code page 932, sharing their lead byte.
bool is_full_width_digit(std::string_view c) {
  return c.size() == 2 && c[0] == messages::kWideDigitZero[0] &&
         c[1] >= messages::kWideDigitZero[1] && c[1] <= messages::kWideDigitNine[1];
}

bool is_separator(std::string_view c) {
  return (c.size() == 1 && kAsciiSeparators.find(c[0]) != std::string_view::npos) ||
         std::find(std::begin(kWideSeparators), std::end(kWideSeparators), c) !=
             std::end(kWideSeparators);
}

struct Characters {
  std::string separator;  // the first separator
  bool wide_blank = false, wide_digits = false, wide_mark = false;
};

Characters characters_of(std::string_view s) {
  Characters found;
  for_each_character(s, [&](std::string_view c) {
    found.wide_blank |= c == kWideBlank;
    found.wide_mark |= c == kWideMark;
    found.wide_digits |= is_full_width_digit(c);
    if (found.separator.empty() && is_separator(c)) found.separator = c;
  });
  return found;
}

bool has(const Line& line, Note note) {
  return std::any_of(line.findings.begin(), line.findings.end(),
                     [&](const Finding& f) { return f.note == note; });
}

// A field made of separators only, as in "8 , 2".
std::string lone_separator(const text::FieldArray& fields, int count) {
  for (int k = 1; k <= count && k < static_cast<int>(fields.size()); ++k) {
    const std::string& f = fields[static_cast<std::size_t>(k)];
    bool all = !f.empty();
    for_each_character(f, [&](std::string_view c) { all &= is_separator(c); });
    if (all) return f;
  }
  return {};
}

// The notes on one number of a pair.
void note_field(Line& line, int field, std::string_view text, std::int16_t stored) {
  if (is_plain_integer(text)) {
    if (stored < 0) line.findings.push_back({Note::kNegative, field, std::string(text), stored});
    return;
  }
  const std::size_t used = text::numeric_length(text);
  if (used == 0) {
    line.findings.push_back({Note::kNotANumber, field, std::string(text), stored});
    bool wide_digits = false;
    for_each_character(text, [&](std::string_view c) { wide_digits |= is_full_width_digit(c); });
    if (wide_digits && !has(line, Note::kFullWidthDigits)) {
      line.findings.push_back({Note::kFullWidthDigits, field});
    }
    return;
  }
  if (used < text.size()) {
    line.findings.push_back({Note::kTrailing, field, std::string(text), stored});
  }
  if (const double value = text::numeric_value(text); value != stored) {
    line.findings.push_back({Note::kRounded, field, std::string(text.substr(0, used)), stored});
    // Halfway, where going to the even one gives another number than rounding half up.
    line.findings.back().by_rounding =
        std::fabs(value - std::trunc(value)) == 0.5 && std::round(value) != stored;
  }
  if (stored < 0) line.findings.push_back({Note::kNegative, field, std::string(text), stored});
}

}  // namespace

bool is_plain_integer(std::string_view text) {
  std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool looks_empty(std::string_view kept) {
  bool wide_blank = false, other = false;
  for_each_character(kept, [&](std::string_view c) {
    if (c == kWideBlank) {
      wide_blank = true;
    } else if (c.size() != 1 || static_cast<unsigned char>(c[0]) > 0x20) {
      other = true;
    }
  });
  return wide_blank && !other;
}

namespace {

// How many bytes of a field of a line the loader passes over read as a number: such a field
// is never read by the loader, so one too large to be read is told as a number all the same.
std::size_t number_bytes(std::string_view f) {
  try {
    return text::numeric_length(f);
  } catch (const Error&) {
    return f.size();
  }
}

}  // namespace

void note_intent(Line& line, std::string_view kept, const text::FieldArray& fields) {
  const Characters found = characters_of(kept);
  const auto whole_number = [](std::string_view f) { return number_bytes(f) == f.size(); };
  // Two numbers first are separated as they should be: what follows them is no separator.
  const bool two_numbers =
      line.kind == LineKind::kManyFields && whole_number(fields[1]) && whole_number(fields[2]);
  std::string separator = found.separator;
  if (line.kind == LineKind::kManyFields) {
    separator = two_numbers ? std::string() : lone_separator(fields, line.field_count);
  }
  if (!separator.empty()) line.findings.push_back({Note::kSeparator, 0, separator});
  if (found.wide_blank) line.findings.push_back({Note::kFullWidthBlank});
  if (found.wide_digits) line.findings.push_back({Note::kFullWidthDigits});
  if (found.wide_mark) line.findings.push_back({Note::kFullWidthMark});
  if (two_numbers && !found.wide_mark && number_bytes(fields[3]) == 0) {
    line.findings.push_back({Note::kCommentWithoutMark, 3, fields[3]});
  }
}

void note_pair(Line& line, std::string_view kept, const text::FieldArray& fields) {
  // Only double-byte characters are looked for here; most pair lines have none.
  const bool double_byte = std::any_of(
      kept.begin(), kept.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  const Characters found = double_byte ? characters_of(kept) : Characters{};
  // A full-width blank before or inside a number makes it no number.
  if (found.wide_blank) line.findings.push_back({Note::kFullWidthBlank});
  note_field(line, 1, fields[1], line.colour);
  note_field(line, 2, fields[2], line.width);
  if (found.wide_mark) line.findings.push_back({Note::kFullWidthMark});
}

void note_error(Line& line, const LineReading& reading, const text::FieldArray& fields) {
  if (reading.error == err::kOverflow && reading.error_field > 0) {
    const std::string& text = fields[static_cast<std::size_t>(reading.error_field)];
    Finding f{Note::kOverflow, reading.error_field, text};
    try {
      // A fraction that rounding takes past the range (32767.5 gives 32768).
      const double value = text::numeric_value(text);
      if (std::fabs(value) < 1e15 && std::nearbyint(value) != value) {
        f.rounded = static_cast<long long>(std::nearbyint(value));
        f.by_rounding = true;
      }
    } catch (const Error&) {
      // The number itself is too large.
    }
    line.findings.push_back(std::move(f));
  } else if (reading.error == err::kSubscript) {
    line.findings.push_back({Note::kTooManyFields});
  } else {
    line.findings.push_back({Note::kOverflow});
  }
}

}  // namespace penmap::check
