// The record rewrite of one line, in both directions, with a small table taken from the
// input. A pass-through line comes back unchanged. A rebuilt record has exactly the written
// form (marker, TAB, single blanks, one blank before a negative number), splits back into
// the same number of fields with the same carried fields and the colour and width that
// rewrite_attributes gives, and converts to itself again. Errors only 6 and 9, and 62 for a
// line in which a lone LF joins records. The record loop's way (a CounterpartTable, the
// form written straight out, the field map given) writes the same. The buffer is kept from
// line to line, as the record loop keeps it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/counterpart_table.h"
#include "conversion/line_converter.h"
#include "conversion/line_ends.h"
#include "conversion/records.h"
#include "errors/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "text/field_split.h"
#include "text/strings.h"

namespace {

using penmap::Error;

struct RefLayout {
  std::string_view marker;
  std::size_t field_count;
  std::size_t colour_field;
  std::size_t width_field;
  bool width_blank;  // the layout has a blank of its own before the width
};

// The layout of a line by its first bytes; nullopt for a pass-through line.
std::optional<RefLayout> layout_by_marker(std::string_view line) {
  if (line.empty()) return std::nullopt;
  switch (line[0]) {
    case '/':
      return RefLayout{"/", 10, 7, 10, false};
    case '@':
      return RefLayout{"@", 11, 8, 11, false};
    case '#':
      return RefLayout{"#", 12, 7, 11, false};
    case 'N':
      return RefLayout{"N", 7, 4, 7, true};
    case '<':
      if (line.size() > 1 && line[1] == 'L') return RefLayout{"<L", 7, 4, 7, true};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The counterpart of key, the last matching row winning; -1 for none.
std::int16_t lookup(const penmap::PairTables& t, std::int16_t key, bool by_colour) {
  std::int16_t result = -1;
  for (const penmap::Pair& pair : t.pairs()) {
    if ((by_colour ? pair.colour : pair.width) == key)
      result = by_colour ? pair.width : pair.colour;
  }
  return result;
}

// A non-negative number after one blank, a negative one after one blank too.
std::string number_form(std::int16_t v) { return " " + std::to_string(v); }

std::string written_form(const RefLayout& l, const std::vector<std::string_view>& fields,
                         std::int16_t colour, std::int16_t width) {
  std::string out(l.marker);
  out += '\t';
  for (std::size_t k = 2; k <= l.field_count; ++k) {
    if (k == l.colour_field) {
      out += number_form(colour);
    } else if (k == l.width_field) {
      if (l.width_blank && width >= 0) out += ' ';
      out += number_form(width);
    } else {
      out += ' ';
      out += fields[k - 1];
    }
  }
  return out;
}

std::int16_t table_value(std::uint8_t b) {
  if (b == 0x7f) return 32767;
  if (b == 0x80) return -32768;
  return static_cast<std::int8_t>(b);
}

int error_of_number(std::string_view field, std::int16_t& v) {
  try {
    v = penmap::text::to_integer(penmap::text::numeric_value(field));
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

void check_line(const std::string& line, penmap::Direction mode, const penmap::PairTables& tables,
                std::string& buffer) {
  // A line that passes through is handed back itself; a rebuilt one is in the buffer.
  penmap::text::FieldViews views;
  std::string out;
  bool rebuilt = false;
  int error = 0;
  try {
    const std::string_view written = penmap::converted_line(line, views, mode, tables, buffer);
    rebuilt = written.data() != line.data();
    out = written;
  } catch (const Error& e) {
    error = e.number();
  }
  if (error == 0 && line.size() <= penmap::text::kFieldMapLimit) {
    const penmap::CounterpartTable counterparts(mode, tables);
    const penmap::text::FieldMap map = penmap::text::field_map(line);
    std::string room(line.size() + penmap::kShortRoom, '\0');
    const std::string_view loop_way =
        penmap::converted_line(line, &map, views, counterparts, buffer, room.data());
    FUZZ_CHECK(loop_way == out && (loop_way.data() != line.data()) == rebuilt);
  }
  FUZZ_CHECK(error == 0 || error == penmap::err::kOverflow || error == penmap::err::kSubscript ||
             error == penmap::err::kLineEnds);
  // A line that would pass through as read though a lone LF in it joins records stops the
  // conversion at it (62), whatever else it holds.
  if (error == penmap::err::kLineEnds) {
    FUZZ_CHECK(penmap::lf_joins_records(line));
    return;
  }

  // Every line that begins like a record, "<" included, is split.
  const bool split =
      !line.empty() && std::string_view("/@#N<").find(line[0]) != std::string_view::npos;
  const std::vector<std::string_view> runs = penmap::fuzz::runs(line, 101);
  if (split && line.size() > penmap::fuzz::kLineLimit) {
    FUZZ_CHECK(error == penmap::err::kOverflow);
    return;
  }
  if (split && runs.size() > 100) {
    FUZZ_CHECK(error == penmap::err::kSubscript);
    return;
  }
  const std::optional<RefLayout> layout = layout_by_marker(line);
  if (!layout || runs.size() != layout->field_count) {
    FUZZ_CHECK(error == 0 && !rebuilt && out == line);
    return;
  }

  // A record: both numbers are read first, the colour first.
  std::int16_t colour = 0, width = 0;
  int expected_error = error_of_number(runs[layout->colour_field - 1], colour);
  if (expected_error == 0) expected_error = error_of_number(runs[layout->width_field - 1], width);
  FUZZ_CHECK(error == expected_error);
  if (error != 0) return;
  if (mode == penmap::Direction::kColourToWidth) {
    const std::int16_t r = lookup(tables, colour, true);
    if (r >= 0) width = r;
  } else {
    const std::int16_t r = lookup(tables, width, false);
    if (r >= 0) colour = r;
  }
  FUZZ_CHECK(rebuilt);

  // The numbers are those of rewrite_attributes.
  penmap::text::FieldViews own;
  std::int16_t count = 0;
  penmap::text::split_fields(line, own, count);
  const penmap::RecordKind kind = penmap::record_kind(line);
  const penmap::Attributes a =
      penmap::rewrite_attributes(own, penmap::layout_of(kind), mode, tables);
  FUZZ_CHECK(a.colour == colour && a.width == width);

  FUZZ_CHECK(out == written_form(*layout, runs, colour, width));

  // Split again: the same fields, the bare marker first, the numbers as digits.
  const std::vector<std::string_view> again = penmap::fuzz::runs(out);
  FUZZ_CHECK(again.size() == runs.size());
  FUZZ_CHECK(again[0] == layout->marker);
  for (std::size_t k = 2; k <= layout->field_count; ++k) {
    if (k == layout->colour_field) {
      FUZZ_CHECK(again[k - 1] == std::to_string(a.colour));
    } else if (k == layout->width_field) {
      FUZZ_CHECK(again[k - 1] == std::to_string(a.width));
    } else {
      FUZZ_CHECK(again[k - 1] == runs[k - 1]);
    }
  }
  FUZZ_CHECK(penmap::record_kind(out) == kind);

  // A rebuilt record converts to itself in the same direction (numbers such as 1e4 may
  // have made it longer than a line can be).
  if (out.size() > penmap::fuzz::kLineLimit) return;
  const std::string_view twice = penmap::converted_line(out, views, mode, tables, buffer);
  FUZZ_CHECK(twice.data() != out.data() && twice == out);
}

}  // namespace

// The first byte gives the number of pairs (0 to 7), the next two bytes of each pair its
// colour and width; the rest is the line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  penmap::PairTables tables;
  const std::size_t pairs = data[0] & 7u;
  std::size_t at = 1;
  for (std::size_t i = 0; i < pairs && at + 1 < size; ++i, at += 2) {
    penmap::store_pair(tables, table_value(data[at]), table_value(data[at + 1]));
  }
  const std::string line = penmap::fuzz::grown_input(data + at, size - at);
  std::string buffer;
  check_line(line, penmap::Direction::kColourToWidth, tables, buffer);
  check_line(line, penmap::Direction::kWidthToColour, tables, buffer);
  return 0;
}
