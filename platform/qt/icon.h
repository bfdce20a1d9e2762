// The tool's icon: one design, drawn at any whole multiple of its 16 x 16 pixels.
#pragma once

#include <QImage>

namespace penmap::platform {

// The initial of JW-Cad in blue and that of Kurvan in red on white, 16 * scale pixels
// square, in those three colours only. REQUIRES: scale >= 1.
QImage icon_image(int scale);

}  // namespace penmap::platform
