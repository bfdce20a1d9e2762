#include "conversion/records.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace penmap {
namespace {

// " f_a f_b ...": fields a to b, each after one blank; nothing when a > b.
template <typename Fields>
char* put_fields(char* p, const Fields& fields, int a, int b) {
  if constexpr (std::is_same_v<Fields, text::FieldViews>) {
    // Fields that stand in the line with one blank between them, as a written record
    // holds them, go in one copy with the blank before the first.
    bool single_blanks = a <= b;
    for (int k = a; k <= b; ++k) {
      const std::string_view before = fields[static_cast<std::size_t>(k - 1)];
      const char* const at = fields[static_cast<std::size_t>(k)].data();
      single_blanks &= at == before.data() + before.size() + 1 && at[-1] == ' ';
    }
    if (single_blanks) {
      const char* const from = fields[static_cast<std::size_t>(a)].data() - 1;
      const std::string_view last = fields[static_cast<std::size_t>(b)];
      const auto n = static_cast<std::size_t>(last.data() + last.size() - from);
      std::memcpy(p, from, n);
      return p + n;
    }
  }
  for (int k = a; k <= b; ++k) {
    const std::string_view field = fields[static_cast<std::size_t>(k)];
    *p++ = ' ';
    p = std::copy(field.begin(), field.end(), p);
  }
  return p;
}

template <typename Fields>
void append_record_to(const Layout& layout, const Fields& fields, std::int16_t colour,
                      std::int16_t width, std::string& out) {
  // Room for the longest form first, so the bytes go in without a check each.
  constexpr std::size_t kNumbers = 16;  // both numbers, their signs and blanks
  std::size_t room = layout.marker.size() + 1 + kNumbers;
  for (int k = 2; k <= layout.field_count; ++k) {
    room += 1 + std::string_view(fields[static_cast<std::size_t>(k)]).size();
  }
  const std::size_t start = out.size();
  out.resize(start + room);
  char* const base = out.data();
  char* p = base + start;
  p = std::copy(layout.marker.begin(), layout.marker.end(), p);
  *p++ = '\t';
  // The colour comes before the width in every layout.
  p = put_fields(p, fields, 2, layout.colour_field - 1);
  p = put_number(p, colour);
  p = put_fields(p, fields, layout.colour_field + 1, layout.width_field - 1);
  p = put_width(p, layout, width);
  p = put_fields(p, fields, layout.width_field + 1, layout.field_count);
  out.resize(static_cast<std::size_t>(p - base));
}

}  // namespace

const Layout& layout_of(RecordKind kind) {
  switch (kind) {
    case RecordKind::kSlash:
      return kSlashLayout;
    case RecordKind::kAt:
      return kAtLayout;
    case RecordKind::kHash:
      return kHashLayout;
    case RecordKind::kN:
      return kNLayout;
    case RecordKind::kLessL:
      return kLessLLayout;
    case RecordKind::kPassThrough:
      break;
  }
  assert(false && "a pass-through line has no layout");
  return kSlashLayout;
}

void append_record(const Layout& layout, const text::FieldViews& fields, std::int16_t colour,
                   std::int16_t width, std::string& out) {
  append_record_to(layout, fields, colour, width, out);
}

}  // namespace penmap
