#include "conversion/records.h"

#include <cassert>

#include "text/strings.h"

namespace penmap {
namespace {

constexpr Layout kSlash{"/", 10, 7, 10, false};
constexpr Layout kAt{"@", 11, 8, 11, false};
constexpr Layout kHash{"#", 12, 7, 11, false};
constexpr Layout kN{"N", 7, 4, 7, true};
constexpr Layout kLessL{"<L", 7, 4, 7, true};

// The number form: a blank before a value of zero or more, "-" before a negative one; a
// negative value gets a blank before its sign as well.
void append_number(std::string& out, std::int16_t value) {
  if (value < 0) out += ' ';
  text::append_number_text(out, value);
}

}  // namespace

RecordKind record_kind(std::string_view line) {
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

const Layout& layout_of(RecordKind kind) {
  switch (kind) {
    case RecordKind::kSlash:
      return kSlash;
    case RecordKind::kAt:
      return kAt;
    case RecordKind::kHash:
      return kHash;
    case RecordKind::kN:
      return kN;
    case RecordKind::kLessL:
      return kLessL;
    case RecordKind::kPassThrough:
      break;
  }
  assert(false && "a pass-through line has no layout");
  return kSlash;
}

void append_record(const Layout& layout, const text::FieldArray& fields, std::int16_t colour,
                   std::int16_t width, std::string& out) {
  out += layout.marker;
  out += '\t';
  for (int k = 2; k <= layout.field_count; ++k) {
    if (k == layout.colour_field) {
      append_number(out, colour);
    } else if (k == layout.width_field) {
      if (layout.width_blank) out += ' ';
      if (layout.width_blank && width < 0) {
        text::append_number_text(out, width);  // the layout's own blank separates it
      } else {
        append_number(out, width);
      }
    } else {
      out += ' ';
      out += fields[static_cast<std::size_t>(k)];
    }
  }
}

}  // namespace penmap
