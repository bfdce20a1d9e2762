// The attribute rewrite: a record's colour or width replaced through the conversion table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/counterpart_table.h"
#include "conversion/direction.h"
#include "conversion/records.h"
#include "definitions/pair_table.h"
#include "text/field_split.h"

namespace penmap {

// The counterpart of key in the table: the width paired with colour key (kColourToWidth)
// or the colour paired with width key (kWidthToColour). The last row that holds key decides:
// none when no row does, or when that row's counterpart is negative (whatever an earlier row
// of key gives).
std::optional<std::int16_t> counterpart_of(std::int16_t key, Direction direction,
                                           const PairTables& tables);

struct Attributes {
  std::int16_t colour;
  std::int16_t width;
};

// The number of a that direction looks up in the table: the colour (kColourToWidth) or the
// width.
constexpr std::int16_t key_of(Attributes a, Direction direction) {
  return direction == Direction::kColourToWidth ? a.colour : a.width;
}

// a with the number that direction replaces (the width, or the colour) set to counterpart.
constexpr Attributes with_counterpart(Attributes a, Direction direction, std::int16_t counterpart) {
  (direction == Direction::kColourToWidth ? a.width : a.colour) = counterpart;
  return a;
}

// Reads colour and width from their fields, colour first (rounded half to even; out of
// range: error 6).
Attributes read_attributes(const text::FieldViews& fields, const Layout& layout);

// Reads colour and width from their fields as read_attributes does and replaces one of them
// by its counterpart, when it has one: found by a scan of the rows, or in counterparts.
Attributes rewrite_attributes(const text::FieldViews& fields, const Layout& layout,
                              Direction direction, const PairTables& tables);
Attributes rewrite_attributes(const text::FieldViews& fields, const Layout& layout,
                              const CounterpartTable& counterparts);

// Converts one line of the drawing: a recognised record with its field count is rebuilt, any
// other line passes through, with no copy. Returns the line to write, which is line itself
// or the rebuilt form in buffer (whose size is then not the form's). The fields are views
// into line; buffer keeps its storage from line to line. The counterparts are found by a
// scan of the rows of tables, or, for many lines, in a CounterpartTable made once from them:
// both give the same. A line that would pass through as read, in which a line feed without
// CR joins records (lf_joins_records), raises 62: its records would not be converted.
std::string_view converted_line(std::string_view line, text::FieldViews& fields,
                                Direction direction, const PairTables& tables, std::string& buffer);
std::string_view converted_line(std::string_view line, text::FieldViews& fields,
                                const CounterpartTable& counterparts, std::string& buffer);

// The most a short record (kFieldMapLimit bytes or fewer) grows by when it is rebuilt: the
// TAB after the marker, and two numbers with their signs and blanks.
inline constexpr std::size_t kShortRoom = 32;

// The same for a loop that writes every line out: the rebuilt form of a short record goes
// straight to out, so that it is not copied once more; the view returned then points at out.
// REQUIRES: out has room for line.size() + kShortRoom bytes.
std::string_view converted_line(std::string_view line, text::FieldViews& fields,
                                const CounterpartTable& counterparts, std::string& buffer,
                                char* out);
// The same with the line's field map when its reader found it (map not null): the map
// is not made again.
// REQUIRES: map is null or field_map(line); out as above.
std::string_view converted_line(std::string_view line, const text::FieldMap* map,
                                text::FieldViews& fields, const CounterpartTable& counterparts,
                                std::string& buffer, char* out);

}  // namespace penmap
