// One line of a definition file as the loader reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/field_split.h"

namespace penmap {

// What the loader makes of one line of a definition file.
enum class LineKind {
  kPair,     // exactly two fields: colour and width, a row of the tables
  kShort,    // fewer than 3 bytes before the comment: not split into fields
  kNoField,  // blanks and control bytes only
  kOneField,
  kManyFields,  // three to 100 fields
  kError,       // the load stops here with the error
};

struct LineReading {
  LineKind kind = LineKind::kShort;
  // The line before its first "!": a view into the line read.
  std::string_view kept;
  // The fields found, in slots 1..field_count of the caller's array (0 when not split).
  std::int16_t field_count = 0;
  // kPair: the numbers as stored.
  std::int16_t colour = 0;
  std::int16_t width = 0;
  // kError: 6 (a number outside -32768..32767; error_field tells which, 1 or 2) or 9 (more
  // than 100 fields).
  int error = 0;
  int error_field = 0;
};

// The bytes of a UTF-8 byte-order mark, which editors put before a file's first line.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The first line of a definition file as the loader reads it: a UTF-8 byte-order mark before
// it is no part of its first number.
std::string_view without_byte_order_mark(std::string_view first_line);

// Reads one line the way the loader does: the comment cut at the first "!", lines of fewer
// than 3 bytes passed over, the rest split into fields, exactly two fields a pair.
// REQUIRES: line outlives the reading.
LineReading pair_of_line(std::string_view line, text::FieldArray& fields);

}  // namespace penmap
