// What every fuzz target shares: a check that stops the run as a crash, and the way an
// input grows into a long file or line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A property that does not hold is a finding: abort, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace penmap::fuzz {

// The longest content an input may grow into: past the first read block of 64 KiB and well past
// the 32,767-byte line limit.
inline constexpr std::size_t kMaxGrown = 70000;

// The bytes of an input, as they are; except that an input beginning with FF FE and three
// length bytes (big-endian) stands for the rest repeated up to that length (at most
// kMaxGrown). That lets a short input reach the line limit and the block boundaries.
inline std::string grown_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (size < 5 || data[0] != 0xff || data[1] != 0xfe) return std::string(in);
  std::size_t length = (std::size_t{data[2]} << 16) | (std::size_t{data[3]} << 8) | data[4];
  if (length > kMaxGrown) length = kMaxGrown;
  const std::string_view body = in.substr(5);
  if (body.empty()) return std::string();
  std::string out(body.substr(0, length));
  out.reserve(length);
  while (out.size() < length) out.append(out, 0, length - out.size());  // doubles
  return out;
}

}  // namespace penmap::fuzz
