#include "platform/qt/icon.h"

#include <QPainter>
#include <QPen>

namespace penmap::platform {

QImage icon_image(int scale) {
  QImage image(16 * scale, 16 * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // Drawn on the 16 x 16 grid: without smoothing every size keeps the three colours.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.scale(scale, scale);
  const QColor blue(0x0000ff), red(0xff0000);  // the palette's bright blue and red
  p.fillRect(1, 2, 6, 2, blue);                // J: bar
  p.fillRect(4, 2, 2, 12, blue);               //    stem
  p.fillRect(1, 12, 4, 2, blue);               //    foot
  p.fillRect(1, 10, 2, 2, blue);               //    hook
  p.fillRect(8, 2, 2, 12, red);                // K: stem
  p.setPen(QPen(red, 2));
  p.drawLine(10, 8, 14, 3);
  p.drawLine(10, 8, 14, 13);
  p.end();
  return image;
}

}  // namespace penmap::platform
