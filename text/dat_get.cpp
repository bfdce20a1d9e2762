#include "text/dat_get.h"

#include "platform/error.h"

namespace penmap::text {

void DAT_GET(std::string_view line, FieldArray& fields, std::int16_t& count) {
  // Positions in a line are 16-bit.
  if (line.size() > 32767) throw Error(err::kOverflow);
  constexpr std::int16_t kLastSlot = static_cast<std::int16_t>(std::tuple_size_v<FieldArray> - 1);
  const auto is_separator = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };

  count = 0;
  const std::size_t n = line.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && is_separator(line[i])) ++i;
    if (i == n) return;
    const std::size_t begin = i;
    while (i < n && !is_separator(line[i])) ++i;
    if (count == kLastSlot) {
      count = static_cast<std::int16_t>(kLastSlot + 1);  // not a valid count
      throw Error(err::kSubscript);
    }
    ++count;
    // assign keeps the slot's storage, so a warm array does not allocate.
    fields[static_cast<std::size_t>(count)].assign(line.data() + begin, i - begin);
  }
}

}  // namespace penmap::text
