// The one byte rule every layer that walks code page 932 text by characters needs.
#pragma once

namespace penmap::util {

// True for a byte that starts a double-byte character in code page 932.
constexpr bool is_cp932_lead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace penmap::util
