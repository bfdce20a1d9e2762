#include "conversion/line_converter.h"

#include <bit>
#include <span>

#include "conversion/counterpart_table.h"
#include "conversion/line_ends.h"
#include "errors/error.h"
#include "text/bytes.h"
#include "text/strings.h"

namespace penmap {
namespace {

// The counterpart that the last pair whose Key is key gives: its Value, none when it is
// negative or there is no such pair. The search goes from the last pair back.
template <std::int16_t Pair::*Key, std::int16_t Pair::*Value>
std::optional<std::int16_t> last_counterpart(std::int16_t key, std::span<const Pair> pairs) {
  for (std::size_t i = pairs.size(); i-- > 0;) {
    if (pairs[i].*Key != key) continue;
    const std::int16_t value = pairs[i].*Value;
    if (value < 0) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// The counterparts as a scan of the rows finds them, for a caller that converts a line now
// and then; the conversion looks them up in a CounterpartTable, which gives the same.
class RowScan {
 public:
  RowScan(Direction direction, const PairTables& tables) : direction_(direction), tables_(tables) {}
  Direction direction() const { return direction_; }
  std::optional<std::int16_t> of(std::int16_t key) const {
    return counterpart_of(key, direction_, tables_);
  }

 private:
  Direction direction_;
  const PairTables& tables_;
};

// Replaces one of the numbers read by its counterpart, when it has one. Counterparts is a
// RowScan or a CounterpartTable. Inline: every record goes through it.
template <typename Counterparts>
[[gnu::always_inline]] inline Attributes rewrite(Attributes a, const Counterparts& counterparts) {
  const Direction direction = counterparts.direction();
  if (const std::optional<std::int16_t> r = counterparts.of(key_of(a, direction))) {
    return with_counterpart(a, direction, *r);
  }
  return a;
}

template <typename Fields>
Attributes read(const Fields& fields, const Layout& layout) {
  // Colour first, then width.
  Attributes a{};
  a.colour = text::integer_value(fields[static_cast<std::size_t>(layout.colour_field)]);
  a.width = text::integer_value(fields[static_cast<std::size_t>(layout.width_field)]);
  return a;
}

template <typename Fields, typename Counterparts>
Attributes rewrite(const Fields& fields, const Layout& layout, const Counterparts& counterparts) {
  return rewrite(read(fields, layout), counterparts);
}

// A number field as the record's number: the text of a single digit, the usual field,
// is its value.
std::int16_t number_of(const char* text, std::size_t length) {
  const auto digit = static_cast<unsigned>(text[0]) - '0';
  if (length == 1 && digit < 10) return static_cast<std::int16_t>(digit);
  return text::integer_value(std::string_view(text, length));
}

// x without its n lowest set bits.
template <int n>
constexpr std::uint64_t drop_lowest(std::uint64_t x) {
  for (int i = 0; i < n; ++i) x &= x - 1;
  return x;
}

constexpr std::uint64_t lowest_bit(std::uint64_t x) { return x & (~x + 1); }

std::size_t at(std::uint64_t bit) { return static_cast<std::size_t>(std::countr_zero(bit)); }

// The position of the highest set bit. REQUIRES: x != 0.
std::size_t highest(std::uint64_t x) { return static_cast<std::size_t>(63 - std::countl_zero(x)); }

// A record line of layout L as its written form has it, with a colour and a width of one
// digit each: the marker, a TAB, then each field after a single blank (two before the width
// where the layout puts a blank of its own), up to the last byte. Its written form is the
// line itself with the digits of the number replaced in place of that number's, so it is
// copied whole and those digits written over it. Returns the form at out (which has room
// for line.size() + kShortRoom bytes), or an empty view without data for a line in any
// other form.
template <const Layout& L, typename Counterparts>
[[gnu::always_inline]] inline std::string_view convert_written(std::string_view line,
                                                               const text::FieldMap& map,
                                                               const Counterparts& counterparts,
                                                               char* const out) {
  constexpr std::size_t m = L.marker.size();
  constexpr int width_blank = L.width_blank ? 1 : 0;
  const std::size_t n = line.size();
  const char* const p = line.data();
  // The marker (as the record kind found it) and a TAB, then blanks and field bytes only,
  // a blank first and a field byte last.
  if (n < m + 3 || p[m] != '\t') return {};
  const std::uint64_t blanks = map.blanks;
  constexpr std::uint64_t head = (std::uint64_t{1} << (m + 1)) - 1;
  const std::uint64_t all = (std::uint64_t{1} << n) - 1;
  if ((map.bytes | blanks | head) != all ||
      ((blanks >> (m + 1)) & (map.bytes >> (n - 1)) & 1) == 0) {
    return {};
  }
  // The blank before the colour, the one right before the width, and the last blank: one
  // blank before each field but the width, which has 1 + width_blank.
  const std::uint64_t from_colour = drop_lowest<L.colour_field - 2>(blanks);
  const std::uint64_t from_width =
      drop_lowest<L.width_field - L.colour_field + width_blank>(from_colour);
  const std::uint64_t from_last = drop_lowest<L.field_count - L.width_field>(from_width);
  const std::uint64_t colour_blank = lowest_bit(from_colour);
  const std::uint64_t width_blank_bit = lowest_bit(from_width);
  const std::uint64_t doubles = blanks & (blanks >> 1);
  // One digit each: a blank two bytes on, or, for the last field, the line's end.
  const std::uint64_t after_width = L.width_field == L.field_count ? all + 1 : blanks;
  if (from_last == 0 || (from_last & (from_last - 1)) != 0 ||
      doubles != (L.width_blank ? width_blank_bit >> 1 : 0) ||
      ((colour_blank << 2) & blanks) == 0 || ((width_blank_bit << 2) & after_width) == 0) {
    return {};
  }
  const std::size_t colour_at = at(colour_blank) + 1, width_at = at(width_blank_bit) + 1;
  const auto colour_digit = static_cast<unsigned>(static_cast<unsigned char>(p[colour_at])) - '0';
  const auto width_digit = static_cast<unsigned>(static_cast<unsigned char>(p[width_at])) - '0';
  if (colour_digit > 9 || width_digit > 9) return {};
  const Attributes a = rewrite(Attributes{.colour = static_cast<std::int16_t>(colour_digit),
                                          .width = static_cast<std::int16_t>(width_digit)},
                               counterparts);
  // The number replaced: not negative, as a counterpart is not.
  const bool by_colour = counterparts.direction() == Direction::kColourToWidth;
  const std::size_t replaced_at = by_colour ? width_at : colour_at;
  const int value = by_colour ? a.width : a.colour;
  text::bytes::copy_short(out, p, n);
  if (value < 10) {
    out[replaced_at] = static_cast<char>('0' + value);
    return std::string_view(out, n);
  }
  char* q = put_digits(out + replaced_at, value);
  q = text::bytes::copy_short(q, p + replaced_at + 1, n - replaced_at - 1);
  return std::string_view(out, static_cast<std::size_t>(q - out));
}

// A record line of layout L short enough for a field map, converted without splitting it:
// the map's masks tell the field count and where the fields stand. A line with the layout's
// count whose carried fields each stand after one blank (and after a single separator when
// the field before is carried too), as the written form has them, is rebuilt from the runs
// of its carried fields as they stand; one spaced otherwise takes the general way.
// Returns the line to write (line itself when it passes through, else the form rebuilt at
// out, which has room for line.size() + kShortRoom bytes), or an empty view without data
// for the general way.
template <const Layout& L, typename Counterparts>
[[gnu::noinline]] std::string_view convert_short(std::string_view line, const text::FieldMap& map,
                                                 const Counterparts& counterparts,
                                                 char* const out) {
  static_assert(2 < L.colour_field && L.colour_field + 1 < L.width_field &&
                L.width_field <= L.field_count);
  // The lowest start of each: the colour field, the width field, the last field.
  const std::uint64_t from_colour = drop_lowest<L.colour_field - 1>(map.starts);
  const std::uint64_t from_width = drop_lowest<L.width_field - L.colour_field>(from_colour);
  const std::uint64_t from_last = drop_lowest<L.field_count - L.width_field>(from_width);
  if (from_last == 0 || (from_last & (from_last - 1)) != 0) return line;

  const std::uint64_t colour = lowest_bit(from_colour);
  const std::uint64_t width = lowest_bit(from_width);
  const std::uint64_t second = lowest_bit(map.starts & (map.starts - 1));
  const std::uint64_t after_colour = lowest_bit(from_colour & (from_colour - 1));
  const std::uint64_t after_width = lowest_bit(from_width & (from_width - 1));  // 0: none
  const std::uint64_t carried = map.starts & ~(lowest_bit(map.starts) | colour | width);
  const std::uint64_t run_heads = second | after_colour | after_width;
  // Two bytes before a carried field is still the field before it when one separator
  // stands between them.
  if (((carried >> 1) & ~map.blanks) != 0 || (((carried & ~run_heads) >> 2) & ~map.bytes) != 0) {
    return {};
  }

  // A field ends at the lowest end above its start.
  const auto end_of = [&](std::uint64_t start) { return at(lowest_bit(map.ends & ~(start - 1))); };
  const char* const p = line.data();
  Attributes a{};
  a.colour = number_of(p + at(colour), end_of(colour) - at(colour));
  a.width = number_of(p + at(width), end_of(width) - at(width));
  a = rewrite(a, counterparts);

  // The runs of carried fields before, between and after the numbers, each field with the
  // blank before it.
  const std::size_t run1 = at(second) - 1, run1_end = highest(map.ends & (colour - 1));
  const std::size_t run2 = at(after_colour) - 1, run2_end = highest(map.ends & (width - 1));
  std::size_t run3 = 0, run3_end = 0;
  if constexpr (L.width_field < L.field_count) {
    run3 = at(after_width) - 1;
    run3_end = highest(map.ends);
  }
  char* q = text::bytes::copy_short(out, L.marker.data(), L.marker.size());
  *q++ = '\t';
  q = text::bytes::copy_short(q, p + run1, run1_end - run1);
  q = put_number(q, a.colour);
  q = text::bytes::copy_short(q, p + run2, run2_end - run2);
  q = put_width(q, L, a.width);
  q = text::bytes::copy_short(q, p + run3, run3_end - run3);
  return std::string_view(out, static_cast<std::size_t>(q - out));
}

// The short way for a line of kind (see convert_short).
template <typename Counterparts>
std::string_view convert_short(std::string_view line, RecordKind kind, const text::FieldMap& map,
                               const Counterparts& counterparts, char* out) {
  // A line in its written form the quick way, inline; any other out of line.
  const auto as = [&]<const Layout & L>() {
    const std::string_view written = convert_written<L>(line, map, counterparts, out);
    return written.data() != nullptr ? written : convert_short<L>(line, map, counterparts, out);
  };
  switch (kind) {
    case RecordKind::kSlash:
      return as.template operator()<kSlashLayout>();
    case RecordKind::kAt:
      return as.template operator()<kAtLayout>();
    case RecordKind::kHash:
      return as.template operator()<kHashLayout>();
    case RecordKind::kN:
      return as.template operator()<kNLayout>();
    case RecordKind::kLessL:
      return as.template operator()<kLessLLayout>();
    case RecordKind::kPassThrough:
      break;
  }
  // A "<" line this short has too few fields for the split to fail.
  return line;
}

// The line itself, or the rebuilt form: at out (a short line's, when out is given) or in the
// buffer. map, when not null, is the line's field map. REQUIRES: out, when not null, has
// room for line.size() + kShortRoom bytes.
template <typename Fields, typename Counterparts>
std::string_view convert(std::string_view line, Fields& fields, const Counterparts& counterparts,
                         std::string& buffer, char* out, const text::FieldMap* map = nullptr) {
  const RecordKind kind = record_kind(line);
  if (kind == RecordKind::kPassThrough && !(!line.empty() && line[0] == '<')) {
    return line;
  }
  if (line.size() <= text::kFieldMapLimit) {
    if (out == nullptr) {
      // Once large enough, the buffer is written into as it stands.
      if (buffer.size() < text::kFieldMapLimit + kShortRoom) {
        buffer.resize(text::kFieldMapLimit + kShortRoom);
      }
      out = buffer.data();
    }
    const std::string_view written =
        convert_short(line, kind, map != nullptr ? *map : text::field_map(line), counterparts, out);
    if (written.data() != nullptr) return written;
  }
  // A "<" line is split too, though only "<L" records are rebuilt: a line with more than
  // 100 fields is an error for it as for the records.
  std::int16_t count = 0;
  text::split_fields(line, fields, count);
  if (kind == RecordKind::kPassThrough) return line;
  const Layout& layout = layout_of(kind);
  if (count != layout.field_count) return line;
  const Attributes a = rewrite(fields, layout, counterparts);
  buffer.clear();
  append_record(layout, fields, a.colour, a.width, buffer);
  return buffer;
}

}  // namespace

std::optional<std::int16_t> counterpart_of(std::int16_t key, Direction direction,
                                           const PairTables& tables) {
  return direction == Direction::kColourToWidth
             ? last_counterpart<&Pair::colour, &Pair::width>(key, tables.pairs())
             : last_counterpart<&Pair::width, &Pair::colour>(key, tables.pairs());
}

Attributes read_attributes(const text::FieldViews& fields, const Layout& layout) {
  return read(fields, layout);
}

Attributes rewrite_attributes(const text::FieldViews& fields, const Layout& layout,
                              Direction direction, const PairTables& tables) {
  return rewrite(fields, layout, RowScan(direction, tables));
}

Attributes rewrite_attributes(const text::FieldViews& fields, const Layout& layout,
                              const CounterpartTable& counterparts) {
  return rewrite(fields, layout, counterparts);
}

namespace {

// What convert gave for line, unless line passes through as read with a line feed without CR
// that joins records: those records would be copied unconverted, so the conversion stops at
// the line (62) before anything of the user's changes.
std::string_view unless_joined(std::string_view line, std::string_view written) {
  if (written.data() == line.data() && line.find('\n') != std::string_view::npos &&
      lf_joins_records(line)) {
    throw Error(err::kLineEnds);
  }
  return written;
}

}  // namespace

std::string_view converted_line(std::string_view line, text::FieldViews& fields,
                                Direction direction, const PairTables& tables,
                                std::string& buffer) {
  return unless_joined(line, convert(line, fields, RowScan(direction, tables), buffer, nullptr));
}

std::string_view converted_line(std::string_view line, text::FieldViews& fields,
                                const CounterpartTable& counterparts, std::string& buffer) {
  return unless_joined(line, convert(line, fields, counterparts, buffer, nullptr));
}

std::string_view converted_line(std::string_view line, text::FieldViews& fields,
                                const CounterpartTable& counterparts, std::string& buffer,
                                char* out) {
  return unless_joined(line, convert(line, fields, counterparts, buffer, out));
}

std::string_view converted_line(std::string_view line, const text::FieldMap* map,
                                text::FieldViews& fields, const CounterpartTable& counterparts,
                                std::string& buffer, char* out) {
  return unless_joined(line, convert(line, fields, counterparts, buffer, out, map));
}

}  // namespace penmap
