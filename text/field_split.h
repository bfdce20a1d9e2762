// The tool's one tokenizer: splits a line into its fields, the runs of bytes above 0x20.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/bytes.h"

namespace penmap::text {

// Slots 0 to 100; fields go to slots 1..count, slot 0 is never written.
using FieldArray = std::array<std::string, 101>;
// The same slots as views into the caller's line, which must outlive them: the record loop
// splits every line of a drawing and copies no byte of it.
using FieldViews = std::array<std::string_view, 101>;

// Splits line into fields[1..count]. Slots above count keep what they held.
// More than 100 fields: error 9 (fields 1..100 stored); a line over 32,767 bytes: error 6.
void split_fields(std::string_view line, FieldArray& fields, std::int16_t& count);
void split_fields(std::string_view line, FieldViews& fields, std::int16_t& count);

// The fields of a short line as bit masks over its bytes, for a caller that wants a few
// fields by number without splitting the whole line. Bit i of bytes is set where the byte
// is a field byte, of starts where a field begins, of ends at the first byte after a field
// (bit size() when the last field runs to the end of the line), of blanks where the byte
// is 0x20. The fields are those split_fields finds.
struct FieldMap {
  std::uint64_t bytes;
  std::uint64_t starts;
  std::uint64_t ends;
  std::uint64_t blanks;
};
inline constexpr std::size_t kFieldMapLimit = 63;
// The map of the first size bytes of which m holds the masks (bits size and above of m
// are not looked at). REQUIRES: size <= kFieldMapLimit.
inline FieldMap field_map(const bytes::Masks& m, std::size_t size) {
  const std::uint64_t in_line = (std::uint64_t{1} << size) - 1;
  const std::uint64_t field = m.field & in_line;
  const std::uint64_t before = field << 1;  // bit i: byte i-1 is a field byte
  return FieldMap{field, field & ~before, ~field & before, m.blank & in_line};
}
// REQUIRES: line.size() <= kFieldMapLimit.
inline FieldMap field_map(std::string_view line) {
  return field_map(bytes::classify(line.data(), line.size(), 0), line.size());
}

}  // namespace penmap::text
