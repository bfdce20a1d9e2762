// Well-formed UTF-8, told by its first byte: what the transcript writes as text and what
// penmap-check takes for a UTF-8 file.
#pragma once

#include <cstddef>

namespace penmap::util {

// A sequence's length and the range its second byte must fall in (the bytes after the
// second are 0x80 to 0xBF). Overlong forms, surrogates and code points past U+10FFFF are
// ruled out by the ranges.
struct Utf8Lead {
  std::size_t length;  // 1 for ASCII; 0: the byte starts no well-formed sequence
  unsigned char second_low = 0x80, second_high = 0xBF;
};

constexpr Utf8Lead utf8_lead(unsigned char b) {
  if (b < 0x80) return {.length = 1};
  if (b >= 0xC2 && b <= 0xDF) return {.length = 2};
  if (b == 0xE0) return {.length = 3, .second_low = 0xA0};
  if (b == 0xED) return {.length = 3, .second_high = 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {.length = 3};
  if (b == 0xF0) return {.length = 4, .second_low = 0x90};
  if (b == 0xF4) return {.length = 4, .second_high = 0x8F};
  if (b >= 0xF1 && b <= 0xF3) return {.length = 4};
  return {.length = 0};
}

}  // namespace penmap::util
