/*
 * Turns code page 932 bytes, palette indexes and font requests into the Qt values the widgets draw
 * with.
 */
#include "platform/qt/qt_text.h"

#include <QStringList>

#include "platform/cp932.h"
#include "platform/icon.h"

namespace penmap::platform {

QString shown(std::string_view bytes) { return QString::fromStdString(cp932_to_display(bytes)); }

QString shown_lines(std::string_view bytes) {
  QString text = shown(bytes);
  // CR LF pairs go first; replacing lone CRs first would turn each pair into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QColor palette_colour(int index) { return QColor(QRgb{palette_rgb(index)}); }

QFont font_for(const FontRequest& request) {
  QFont font;
  font.setFamilies({QString::fromStdString(request.face), QStringLiteral("IPAGothic"),
                    QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setKerning(false);
  // Pixels win over points; when neither is positive the font keeps Qt's default size.
  if (request.height_px > 0) {
    font.setPixelSize(request.height_px);
  } else if (request.points > 0) {
    font.setPointSize(request.points);
  }
  return font;
}

}  // namespace penmap::platform
