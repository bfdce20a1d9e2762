// The program's texts, colours and fonts as Qt shows them.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

#include "platform/form.h"

namespace penmap::platform {

// Code page 932 bytes as the user sees them.
QString shown(std::string_view bytes);
// For a message box, where CR LF means a new line.
QString shown_lines(std::string_view bytes);
// A colour of the form's 16-colour palette.
QColor palette_colour(int index);
// The face asked for, else a fixed-pitch font with the Japanese characters.
QFont font_for(const FontRequest& request);

}  // namespace penmap::platform
