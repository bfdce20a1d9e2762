/*
 * Turns one definition line into a LineReading, handing a caught Error back as a kind and number,
 * which GETBJ throws again to stop its load.
 */
#include "definitions/definition_line.h"

#include "errors/error.h"
#include "text/strings.h"

namespace penmap {

std::string_view without_byte_order_mark(std::string_view first_line) {
  if (first_line.starts_with(kUtf8ByteOrderMark))
    first_line.remove_prefix(kUtf8ByteOrderMark.size());
  return first_line;
}

LineReading pair_of_line(std::string_view line, text::FieldArray& fields) {
  LineReading r;
  try {
    const int bang = text::search(1, line, "!");
    r.kept = bang > 0 ? text::left(line, bang - 1) : line;
    // The shortest pair, such as "7 1", takes three bytes, so no pair is lost here; kind keeps its
    // default kShort.
    if (r.kept.size() <= 2) return r;
    text::split_fields(r.kept, fields, r.field_count);
    switch (r.field_count) {
      case 0:
        r.kind = LineKind::kNoField;
        return r;
      case 1:
        r.kind = LineKind::kOneField;
        return r;
      case 2:
        break;
      default:
        r.kind = LineKind::kManyFields;
        return r;
    }
    // Set before each conversion so that a throw leaves the failing field's number behind; an
    // error from the split leaves 0.
    r.error_field = 1;
    r.colour = text::to_integer(text::numeric_value(fields[1]));
    r.error_field = 2;
    r.width = text::to_integer(text::numeric_value(fields[2]));
    r.error_field = 0;
    r.kind = LineKind::kPair;
  } catch (const Error& e) {
    r.kind = LineKind::kError;
    r.error = e.number();
  }
  return r;
}

}  // namespace penmap
