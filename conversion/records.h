// Lines of the drawing exchange file: their record kind, where colour and width stand, and
// the exact form in which a recognised record is written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/field_split.h"

namespace penmap {

enum class RecordKind { kPassThrough, kSlash, kAt, kHash, kN, kLessL };

// The kind by the first byte (and "<L"), case sensitive; anything else passes through.
inline RecordKind record_kind(std::string_view line) {
  if (line.empty()) return RecordKind::kPassThrough;
  switch (line[0]) {
    case '/':
      return RecordKind::kSlash;
    case '@':
      return RecordKind::kAt;
    case '#':
      return RecordKind::kHash;
    case 'N':
      return RecordKind::kN;
    case '<':
      return line.size() > 1 && line[1] == 'L' ? RecordKind::kLessL : RecordKind::kPassThrough;
    default:
      return RecordKind::kPassThrough;
  }
}

struct Layout {
  std::string_view marker;  // written in place of field 1
  int field_count;          // a line with any other number of fields passes through
  int colour_field;
  int width_field;
  bool width_blank;  // the layout puts a blank of its own before the width
};

inline constexpr Layout kSlashLayout{"/", 10, 7, 10, false};
inline constexpr Layout kAtLayout{"@", 11, 8, 11, false};
inline constexpr Layout kHashLayout{"#", 12, 7, 11, false};
inline constexpr Layout kNLayout{"N", 7, 4, 7, true};
inline constexpr Layout kLessLLayout{"<L", 7, 4, 7, true};

// REQUIRES: kind is not kPassThrough.
const Layout& layout_of(RecordKind kind);

// The digits of 0 <= v <= 32768 at p; returns their end. The numbers of a drawing are
// mostly of one or two digits, written without a loop. Written inline, as each record
// writes two.
[[gnu::always_inline]] inline char* put_digits(char* p, int v) {
  if (v < 10) {
    *p++ = static_cast<char>('0' + v);
    return p;
  }
  if (v < 100) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
    return p + 2;
  }
  char digits[5];
  char* d = digits + 5;
  while (v != 0) {
    *--d = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  while (d != digits + 5) *p++ = *d++;
  return p;
}

// The number form at p: a blank, and "-" for a negative value, then the digits (a negative
// value also has one blank before it, so it stays a field of its own). Returns the end.
[[gnu::always_inline]] inline char* put_number(char* p, int v) {
  *p++ = ' ';
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  return put_digits(p, v);
}

// The width in number form, after the layout's own blank where it has one (a negative
// width then needs no second one).
[[gnu::always_inline]] inline char* put_width(char* p, const Layout& layout, int width) {
  if (!layout.width_blank) return put_number(p, width);
  *p++ = ' ';
  if (width >= 0) return put_number(p, width);
  *p++ = '-';
  return put_digits(p, -width);
}

// Appends the written form of a record with fields[1..field_count] and the two numbers:
// the marker, a TAB, then single blanks between the fields, the numbers in number form.
// A negative number always has one blank before it, so it stays a field of its own.
// REQUIRES: fields[1..field_count] are views into one line, as split_fields leaves them.
void append_record(const Layout& layout, const text::FieldViews& fields, std::int16_t colour,
                   std::int16_t width, std::string& out);

}  // namespace penmap
