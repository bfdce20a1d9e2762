// The text area on the Qt desktop: painted from the model on a fixed grid of cells, each
// character in its own cells whatever font stands in for the one asked for.
#pragma once

#include <QColor>
#include <QFont>
#include <QRawFont>
#include <QWidget>
#include <map>
#include <string>

#include "platform/form.h"
#include "platform/qt/cell_layout.h"
#include "platform/text_area.h"

class QPainter;

namespace penmap::platform {

class TextAreaWidget : public QWidget {
 public:
  // REQUIRES: area outlives the widget.
  TextAreaWidget(QWidget* parent, const TextArea& area, const FontRequest& request,
                 QColor foreground, QColor background);

  // Schedules a repaint of the rows that changed since the last call.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // A character's glyph in the text font and where it stands in its cells.
  struct Glyph {
    quint32 index = 0;  // 0: not in the font, drawn as text through the font fallback
    qreal offset = 0;
  };

  const Glyph& glyph_for(const CellText& c);
  void paint_row(QPainter& p, int r);

  const TextArea& area_;
  ShownRows shown_;
  QFont font_;
  QRawFont raw_;
  std::map<std::string, Glyph> glyphs_;  // by character (UTF-8)
  QColor fg_, bg_;
  int baseline_ = 0;  // from the top of a row
};

}  // namespace penmap::platform
