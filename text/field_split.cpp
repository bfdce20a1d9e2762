#include "text/field_split.h"

#include <bit>

#include "errors/error.h"

namespace penmap::text {
namespace {

// The one split of both field forms: store(slot, begin, length) for every run of bytes
// above 0x20, in line order. The line is looked at 64 bytes at a time as a mask of field
// bytes, whose runs give the fields without a branch per byte.
template <typename Store>
void split(std::string_view line, std::int16_t& count, Store store) {
  // Positions in a line are 16-bit.
  if (line.size() > 32767) throw Error(err::kOverflow);
  constexpr std::int16_t kLastSlot = static_cast<std::int16_t>(std::tuple_size_v<FieldArray> - 1);

  count = 0;
  const char* const p = line.data();
  const std::size_t n = line.size();
  const auto field = [&](std::size_t begin, std::size_t end) {
    if (count == kLastSlot) {
      count = static_cast<std::int16_t>(kLastSlot + 1);  // not a valid count
      throw Error(err::kSubscript);
    }
    ++count;
    store(static_cast<std::size_t>(count), p + begin, end - begin);
  };

  bool open = false;  // a field runs into the next block; it began at begin
  std::size_t begin = 0;
  std::uint64_t carry = 0;  // the last byte of the block before is a field byte
  for (std::size_t base = 0; base < n; base += 64) {
    const std::uint64_t mask = bytes::classify(p + base, n - base < 64 ? n - base : 64, base).field;
    const std::uint64_t before = mask << 1 | carry;  // bit i: byte i-1 is a field byte
    std::uint64_t starts = mask & ~before;
    std::uint64_t ends = ~mask & before;  // the first separator after a field
    carry = mask >> 63;
    // Starts and ends alternate.
    if (open) {
      if (ends == 0) continue;
      field(begin, base + static_cast<std::size_t>(std::countr_zero(ends)));
      ends &= ends - 1;
      open = false;
    }
    while (starts != 0) {
      const std::size_t b = base + static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      if (ends == 0) {
        begin = b;
        open = true;
        break;
      }
      field(b, base + static_cast<std::size_t>(std::countr_zero(ends)));
      ends &= ends - 1;
    }
  }
  if (open) field(begin, n);
}

}  // namespace

void split_fields(std::string_view line, FieldArray& fields, std::int16_t& count) {
  // assign keeps the slot's storage, so a warm array does not allocate.
  split(line, count, [&](std::size_t slot, const char* begin, std::size_t length) {
    fields[slot].assign(begin, length);
  });
}

void split_fields(std::string_view line, FieldViews& fields, std::int16_t& count) {
  split(line, count, [&](std::size_t slot, const char* begin, std::size_t length) {
    fields[slot] = std::string_view(begin, length);
  });
}

}  // namespace penmap::text
