#include "platform/icon.h"

namespace penmap::platform {
namespace {

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, unsigned v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

}  // namespace

int icon_pixel(int x, int y) {
  return hex_digit(kIconRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
}

std::string icon_file_bytes() {
  constexpr unsigned kXorBytes = kIconSize * kIconSize / 2;  // 4 bits per pixel
  constexpr unsigned kAndRowBytes = 4;                       // 16 bits, padded to 32
  constexpr unsigned kImageBytes = 40 + 16 * 4 + kXorBytes + kAndRowBytes * kIconSize;
  std::string out;
  // The directory: one image.
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, 1);
  out += static_cast<char>(kIconSize);
  out += static_cast<char>(kIconSize);
  out += static_cast<char>(16);  // colours
  out += '\0';
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, kImageBytes);
  put32(out, 22);  // the image follows the directory
  // The image: a bitmap header whose height counts the colour and the mask bitmaps.
  put32(out, 40);
  put32(out, kIconSize);
  put32(out, 2 * kIconSize);
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);  // uncompressed
  put32(out, kXorBytes + kAndRowBytes * kIconSize);
  put32(out, 0);
  put32(out, 0);
  put32(out, 16);
  put32(out, 0);
  for (std::uint32_t rgb : kPalette) {
    out += static_cast<char>(rgb & 0xff);  // blue, green, red, unused
    out += static_cast<char>((rgb >> 8) & 0xff);
    out += static_cast<char>((rgb >> 16) & 0xff);
    out += '\0';
  }
  // Bitmap rows go bottom up, two pixels to a byte, the left one in the high half.
  for (int y = kIconSize - 1; y >= 0; --y) {
    for (int x = 0; x < kIconSize; x += 2) {
      out += static_cast<char>(icon_pixel(x, y) << 4 | icon_pixel(x + 1, y));
    }
  }
  out.append(kAndRowBytes * kIconSize, '\0');  // the mask: every pixel opaque
  return out;
}

}  // namespace penmap::platform
