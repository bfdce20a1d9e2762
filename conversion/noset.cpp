#include "conversion/noset.h"

#include "text/strings.h"

namespace penmap {

std::int16_t NOSET(std::int16_t key, std::int16_t CONV_MODE, const PairTables& tables) {
  std::int16_t result = -1;
  const int key_column = CONV_MODE == 1 ? 1 : 2;
  const int value_column = CONV_MODE == 1 ? 2 : 1;
  // No early exit: when several rows match, the last one gives the result.
  for (int row = 1; row <= tables.PAIR_COUNT; ++row) {
    const auto& pair = tables.PAIR_TABLE[static_cast<std::size_t>(row)];
    if (pair[static_cast<std::size_t>(key_column)] == key) {
      result = pair[static_cast<std::size_t>(value_column)];
    }
  }
  return result;
}

Attributes rewrite_attributes(const text::FieldArray& fields, const Layout& layout,
                              std::int16_t CONV_MODE, const PairTables& tables) {
  Attributes a{};
  a.colour = text::to_integer(
      text::numeric_value(fields[static_cast<std::size_t>(layout.colour_field)]));
  a.width = text::to_integer(
      text::numeric_value(fields[static_cast<std::size_t>(layout.width_field)]));
  if (CONV_MODE == 1) {
    const std::int16_t r = NOSET(a.colour, CONV_MODE, tables);
    if (r >= 0) a.width = r;
  } else if (CONV_MODE == 2) {
    const std::int16_t r = NOSET(a.width, CONV_MODE, tables);
    if (r >= 0) a.colour = r;
  }
  return a;
}

bool convert_line(std::string_view line, text::FieldArray& fields, std::int16_t CONV_MODE,
                  const PairTables& tables, std::string& out) {
  out.clear();
  const RecordKind kind = record_kind(line);
  if (kind == RecordKind::kPassThrough && !(!line.empty() && line[0] == '<')) {
    out.append(line);
    return false;
  }
  // A "<" line is split too, though only "<L" records are rebuilt: a line with more than
  // 100 fields is an error for it as for the records.
  std::int16_t count = 0;
  text::DAT_GET(line, fields, count);
  if (kind == RecordKind::kPassThrough) {
    out.append(line);
    return false;
  }
  const Layout& layout = layout_of(kind);
  if (count != layout.field_count) {
    out.append(line);
    return false;
  }
  const Attributes a = rewrite_attributes(fields, layout, CONV_MODE, tables);
  append_record(layout, fields, a.colour, a.width, out);
  return true;
}

}  // namespace penmap
