#include "platform/qt/text_area_widget.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <vector>

#include "errors/error.h"
#include "platform/desktop_runtime.h"
#include "platform/qt/qt_text.h"

namespace penmap::platform {
namespace {

constexpr int kCellWidth = DesktopRuntime::kCellWidth;
constexpr int kRowHeight = DesktopRuntime::kRowHeight;
constexpr int kSmallestPixels = 6;  // no font is made smaller than this to fit a cell

}  // namespace

TextAreaWidget::TextAreaWidget(QWidget* parent, const TextArea& area, const FontRequest& request,
                               QColor foreground, QColor background)
    : QWidget(parent),
      area_(area),
      shown_(area),
      font_(font_for(request)),
      fg_(foreground),
      bg_(background) {
  // Whatever font stands in for the one asked for, the grid stays the form font's: the
  // largest size whose half-width characters fit the cell and whose lines fit the row.
  int pixels = request.height_px > 0 ? request.height_px : kRowHeight;
  for (;; --pixels) {
    font_.setPixelSize(pixels);
    const QFontMetricsF metrics(font_);
    if (pixels <= kSmallestPixels ||
        (metrics.horizontalAdvance(QLatin1Char('0')) <= kCellWidth + 0.01 &&
         metrics.height() <= kRowHeight + 0.01)) {
      break;
    }
  }
  const QFontMetricsF metrics(font_);
  // Glyphs centred in the row: as much room above the ascent as below the descent.
  baseline_ = qRound((kRowHeight - metrics.height()) / 2 + metrics.ascent());
  raw_ = QRawFont::fromFont(font_);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(area.columns() * kCellWidth, area.rows() * kRowHeight);
}

void TextAreaWidget::refresh() {
  const std::vector<int> changed = shown_.take_changes(area_);
  if (changed.empty()) return;
  const int first = changed.front(), last = changed.back();
  update(0, first * kRowHeight, width(), (last - first + 1) * kRowHeight);
}

void TextAreaWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), bg_);
  p.setPen(fg_);
  p.setFont(font_);
  const int first = std::max(0, event->rect().top() / kRowHeight);
  const int last = std::min(area_.rows() - 1, event->rect().bottom() / kRowHeight);
  try {
    for (int r = first; r <= last; ++r) paint_row(p, r);
  } catch (const Error&) {
    // Without the code page conversion nothing can be shown; the program itself goes on.
  }
}

const TextAreaWidget::Glyph& TextAreaWidget::glyph_for(const CellText& c) {
  auto [it, added] = glyphs_.try_emplace(c.text);
  if (added && raw_.isValid()) {
    const QList<quint32> indexes = raw_.glyphIndexesForString(QString::fromStdString(c.text));
    if (indexes.size() == 1 && indexes[0] != 0) {
      const qreal advance = raw_.advancesForGlyphIndexes(indexes).value(0).x();
      it->second = {indexes[0], std::max<qreal>(0, (c.cells * kCellWidth - advance) / 2)};
    }
  }
  return it->second;
}

// Each character goes to its own cells: glyphs the font has in one run, the rest one by one.
void TextAreaWidget::paint_row(QPainter& p, int r) {
  const std::vector<CellText> cells = layout_row(area_.row(r));
  QList<quint32> indexes;
  QList<QPointF> positions;
  for (const CellText& c : cells) {
    const Glyph& g = glyph_for(c);
    const int x = c.column * kCellWidth;
    if (g.index != 0) {
      indexes.push_back(g.index);
      positions.push_back(QPointF(x + g.offset, 0));
    } else {
      const QRect cell(x, r * kRowHeight, c.cells * kCellWidth, kRowHeight);
      p.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(c.text));
    }
  }
  if (indexes.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes(indexes);
  run.setPositions(positions);
  p.drawGlyphRun(QPointF(0, r * kRowHeight + baseline_), run);
}

}  // namespace penmap::platform
