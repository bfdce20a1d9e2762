// penmap_icon_png DIR: writes the tool's icon as DIR/16x16/apps/penmap.png and
// DIR/48x48/apps/penmap.png, the layout of an icon theme, for installing.
#include <QDir>
#include <QString>
#include <cstdio>

#include "platform/qt/icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: penmap_icon_png DIR\n", stderr);
    return 2;
  }
  for (const int scale : {1, 3}) {
    const int size = 16 * scale;
    const QString folder =
        QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) ||
        !penmap::platform::icon_image(scale).save(folder + QStringLiteral("/penmap.png"), "PNG")) {
      std::fprintf(stderr, "penmap_icon_png: cannot write %s/penmap.png\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
