#include "platform/qt/icon.h"

#include "platform/icon.h"

namespace penmap::platform {

QImage icon_image(int scale) {
  const int size = kIconSize * scale;
  QImage image(size, size, QImage::Format_RGB32);
  // Each pixel of the design becomes a block: every size keeps the design's colours.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x)
      image.setPixel(x, y, palette_rgb(icon_pixel(x / scale, y / scale)));
  }
  return image;
}

}  // namespace penmap::platform
