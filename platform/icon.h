// The tool's icon and the 16-colour palette that the form's colour numbers index. The icon
// is one 16 x 16 image of 16 colours: the initial of JW-Cad in blue and the initial of
// Kurvan in red on white. Every desktop back end draws it from these pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace penmap::platform {

// 0xRRGGBB of each palette index.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xc0c0c0,
    0x808080, 0x0000ff, 0x00ff00, 0x00ffff, 0xff0000, 0xff00ff, 0xffff00, 0xffffff,
};

inline std::uint32_t palette_rgb(int index) {
  return kPalette[static_cast<std::size_t>(index & 15)];
}

inline constexpr int kIconSize = 16;

// Top row first; one hexadecimal digit per pixel, its palette index.
inline constexpr std::array<std::string_view, kIconSize> kIconRows = {
    "ffffffffffffffff",  //
    "ffffffffffffffff",  //
    "f999999fccfffccf",  // J: bar        K: stem and arms
    "f999999fccffcccf",  //
    "ffff99ffccffccff",  //
    "ffff99ffccfccfff",  //
    "ffff99ffccccffff",  //
    "ffff99ffccccffff",  //
    "ffff99ffccccffff",  //
    "ffff99ffccccffff",  //
    "f99f99ffccfccfff",  // J: hook
    "f99f99ffccffccff",  //
    "f99999ffccffcccf",  // J: foot
    "f99999ffccfffccf",  //
    "ffffffffffffffff",  //
    "ffffffffffffffff",  //
};

// The palette index of pixel (x, y), (0, 0) at the top left.
int icon_pixel(int x, int y);

// The icon as the bytes of a Windows icon file (.ico): one 16 x 16 image of 4 bits per
// pixel with the palette above, fully opaque.
std::string icon_file_bytes();

}  // namespace penmap::platform
