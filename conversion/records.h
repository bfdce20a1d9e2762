// Lines of the drawing exchange file: their record kind, where colour and width stand, and
// the exact form in which a recognised record is written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/dat_get.h"

namespace penmap {

enum class RecordKind { kPassThrough, kSlash, kAt, kHash, kN, kLessL };

// The kind by the first byte (and "<L"), case sensitive; anything else passes through.
RecordKind record_kind(std::string_view line);

struct Layout {
  std::string_view marker;  // written in place of field 1
  int field_count;          // a line with any other number of fields passes through
  int colour_field;
  int width_field;
  bool width_blank;         // the layout puts a blank of its own before the width
};

// REQUIRES: kind is not kPassThrough.
const Layout& layout_of(RecordKind kind);

// Appends the written form of a record with fields[1..field_count] and the two numbers:
// the marker, a TAB, then single blanks between the fields, the numbers in number form.
// A negative number always has one blank before it, so it stays a field of its own.
void append_record(const Layout& layout, const text::FieldArray& fields, std::int16_t colour,
                   std::int16_t width, std::string& out);

}  // namespace penmap
