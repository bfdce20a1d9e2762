#include "platform/qt/qt_runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTimer>
#include <QWidget>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "messages/runtime.h"
#include "platform/cp932.h"
#include "platform/icon.h"
#include "platform/qt/cell_layout.h"
#include "platform/qt/icon.h"

namespace penmap::platform {
namespace {

// The text area's grid: the form font's half-width cell and its row height, in pixels.
// A double-byte character takes two cells.
constexpr int kCellWidth = 8;
constexpr int kRowHeight = 18;
constexpr int kSmallestPixels = 6;  // no font is made smaller than this to fit a cell
constexpr auto kWakeInterval = std::chrono::milliseconds(100);

QColor palette_colour(int index) { return QColor(QRgb{palette_rgb(index)}); }

// Code page 932 bytes as the user sees them.
QString shown(std::string_view bytes) { return QString::fromStdString(cp932_to_display(bytes)); }

// For a message box, where CR LF means a new line.
QString shown_lines(std::string_view bytes) {
  QString text = shown(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// The face asked for, else a fixed-pitch font with the Japanese characters.
QFont font_for(const FontRequest& request) {
  QFont font;
  font.setFamilies({QString::fromStdString(request.face), QStringLiteral("IPAGothic"),
                    QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setKerning(false);
  if (request.height_px > 0) {
    font.setPixelSize(request.height_px);
  } else if (request.points > 0) {
    font.setPointSize(request.points);
  }
  return font;
}

// The tool's icon at its own size, and larger for docks and task switchers.
QIcon make_icon() {
  QIcon icon;
  for (const int scale : {1, 3}) icon.addPixmap(QPixmap::fromImage(icon_image(scale)));
  return icon;
}

// The text area, painted from the model on a fixed grid of cells.
class TextAreaWidget : public QWidget {
 public:
  TextAreaWidget(QWidget* parent, const TextArea& area, const FontRequest& request,
                 QColor foreground, QColor background)
      : QWidget(parent),
        area_(area),
        version_(area.version()),
        shown_(static_cast<std::size_t>(area.rows())),
        font_(font_for(request)),
        fg_(foreground),
        bg_(background) {
    for (int r = 0; r < area.rows(); ++r) shown_[static_cast<std::size_t>(r)] = area.row(r);
    // Whatever font stands in for the one asked for, the grid stays the form font's:
    // the largest size whose half-width characters fit the cell and whose lines fit the row.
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

  // Schedules a repaint of the rows that changed since the last call.
  void refresh() {
    if (area_.version() == version_) return;
    version_ = area_.version();
    int first = -1, last = -1;
    for (int r = 0; r < area_.rows(); ++r) {
      std::string& shown_row = shown_[static_cast<std::size_t>(r)];
      const std::string_view now = area_.row(r);
      if (shown_row == now) continue;
      shown_row.assign(now);
      if (first < 0) first = r;
      last = r;
    }
    if (first >= 0) update(0, first * kRowHeight, width(), (last - first + 1) * kRowHeight);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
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

 private:
  // A character's glyph in the text font and where it stands in its cells.
  struct Glyph {
    quint32 index = 0;  // 0: not in the font, drawn as text through the font fallback
    qreal offset = 0;
  };

  const Glyph& glyph_for(const CellText& c) {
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
  void paint_row(QPainter& p, int r) {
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

  const TextArea& area_;
  unsigned long long version_;
  std::vector<std::string> shown_;  // the rows as last scheduled for painting
  QFont font_;
  QRawFont raw_;
  std::map<std::string, Glyph> glyphs_;  // by character (UTF-8)
  QColor fg_, bg_;
  int baseline_ = 0;  // from the top of a row
};

// A label that reports clicks (the form declares click events for it).
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void(bool double_click)> on_click;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        on_click) {
      on_click(false);
    }
    QLabel::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && on_click) on_click(true);
    QLabel::mouseDoubleClickEvent(event);
  }
};

// The form's window. Its frame, not its client area, has the form's position and size:
// the window fits itself again whenever the frame's margins become known or change.
class FormWindow : public QWidget {
 public:
  FormWindow(QPoint position, QSize outer, bool sizable)
      : position_(position), outer_(outer), sizable_(sizable) {}

  std::function<void()> on_close;
  // The children, destroyed before the window (members go before the QWidget base).
  std::unique_ptr<TextAreaWidget> text;
  std::vector<std::unique_ptr<QWidget>> controls;  // in the form's creation order
  std::vector<std::unique_ptr<QButtonGroup>> groups;

  void fit_frame() {
    const QRect frame = frameGeometry(), client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (fitted_ && margins == margins_) return;
    fitted_ = true;
    margins_ = margins;
    const QSize client_size(outer_.width() - margins.left() - margins.right(),
                            outer_.height() - margins.top() - margins.bottom());
    if (sizable_) {
      resize(client_size);
    } else {
      setFixedSize(client_size);
    }
    move(position_);  // a window's position is its frame's
  }

 protected:
  bool event(QEvent* event) override {
    const bool result = QWidget::event(event);
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
        if (isVisible()) fit_frame();
        break;
      default:
        break;
    }
    return result;
  }
  void closeEvent(QCloseEvent* event) override {
    if (on_close) on_close();
    event->accept();
  }

 private:
  QPoint position_;
  QSize outer_;
  bool sizable_;
  bool fitted_ = false;
  QMargins margins_;
};

}  // namespace

struct QtRuntime::Widgets {
  std::unique_ptr<FormWindow> form;
};

QtRuntime::QtRuntime(std::string program_name) : Runtime(std::move(program_name)) {
  if (const char* name = std::getenv("PENMAP_AUTOCLICK")) autoclick_ = name;
}

QtRuntime::~QtRuntime() = default;

QWidget* QtRuntime::window() const { return widgets_ ? widgets_->form.get() : nullptr; }

void QtRuntime::set_dialog_seam(DialogSeam seam) { dialog_seam_ = std::move(seam); }

void QtRuntime::show_form(const FormDescription& form) {
  widgets_ = std::make_unique<Widgets>();
  widgets_->form = std::make_unique<FormWindow>(QPoint(form.left, form.top),
                                                QSize(form.width, form.height), form.sizable);
  FormWindow& w = *widgets_->form;
  w.setObjectName(QString::fromStdString(form.name));
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (form.minimize_box) flags |= Qt::WindowMinimizeButtonHint;
  if (form.maximize_box) flags |= Qt::WindowMaximizeButtonHint;
  w.setWindowFlags(flags);
  w.setWindowTitle(shown(form.caption));
  w.setWindowIcon(make_icon());

  // Every control: black text on the form's white.
  QPalette palette = w.palette();
  const QColor background = palette_colour(form.background), black = palette_colour(0);
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, background);
  }
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, black);
  }
  w.setPalette(palette);
  w.setAutoFillBackground(true);

  // The text area lies under the controls: created first.
  w.text = std::make_unique<TextAreaWidget>(&w, text_area(), form.text_font,
                                            palette_colour(form.text_foreground),
                                            palette_colour(form.text_background));
  w.text->setObjectName(QStringLiteral("TEXTAREA"));
  w.text->move(0, 0);

  const QFont control_font = font_for(form.control_font);
  QButtonGroup* group = nullptr;
  QWidget* previous_stop = nullptr;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const ControlDescription& d = form.controls[i];
    std::unique_ptr<QWidget> widget;
    if (d.group_start) group = nullptr;
    switch (d.kind) {
      case ControlKind::kOption: {
        auto radio = std::make_unique<QRadioButton>(shown(d.text), &w);
        if (group == nullptr) {
          group = w.groups.emplace_back(std::make_unique<QButtonGroup>()).get();
          group->setExclusive(true);
        }
        group->addButton(radio.get());
        QObject::connect(radio.get(), &QAbstractButton::clicked, &w, [this, i] { clicked(i); });
        widget = std::move(radio);
        break;
      }
      case ControlKind::kButton: {
        auto button = std::make_unique<QPushButton>(shown(d.text), &w);
        button->setAutoDefault(false);
        button->setDefault(false);
        QObject::connect(button.get(), &QAbstractButton::clicked, &w, [this, i] { clicked(i); });
        widget = std::move(button);
        break;
      }
      case ControlKind::kLabel: {
        auto label = std::make_unique<ClickLabel>(shown(d.text), &w);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (d.bordered) {
          label->setFrameStyle(QFrame::Box | QFrame::Plain);
          label->setLineWidth(1);
        }
        label->on_click = [this, i](bool double_click) {
          const std::string& name = controls()[i].description.name;
          post_event(name + (double_click ? "_DBLCLICK" : "_CLICK"));
          woken_ = true;
        };
        widget = std::move(label);
        break;
      }
    }
    widget->setObjectName(QString::fromStdString(d.name));
    widget->setFont(control_font);
    widget->setGeometry(d.left, d.top, d.width, d.height);
    widget->setFocusPolicy(d.tab_stop ? Qt::StrongFocus : Qt::NoFocus);
    if (d.tab_stop) {
      if (previous_stop != nullptr) QWidget::setTabOrder(previous_stop, widget.get());
      previous_stop = widget.get();
    }
    w.controls.push_back(std::move(widget));
  }
  show_option_states();

  w.on_close = [this] {
    mark_closed();
    woken_ = true;
  };
  w.move(form.left, form.top);
  w.resize(form.width, form.height);
  w.show();
  QCoreApplication::processEvents();
  w.fit_frame();
}

void QtRuntime::clicked(std::size_t index) {
  const Control& control = controls()[index];
  const std::string name = control.description.name;
  if (control.description.kind == ControlKind::kOption) {
    user_selects(name);
    show_option_states();
  }
  post_event(name + (control.description.kind == ControlKind::kLabel ? "_CLICK" : "_ON"));
  woken_ = true;
}

void QtRuntime::show_option_states() {
  if (!widgets_) return;
  FormWindow& w = *widgets_->form;
  // The group must let go of its one-checked rule while the states are copied over.
  for (auto& group : w.groups) group->setExclusive(false);
  for (std::size_t i = 0; i < controls().size() && i < w.controls.size(); ++i) {
    if (controls()[i].description.kind != ControlKind::kOption) continue;
    static_cast<QAbstractButton*>(w.controls[i].get())->setChecked(controls()[i].state == 1);
  }
  for (auto& group : w.groups) group->setExclusive(true);
}

void QtRuntime::repaint_text_if_changed() {
  if (widgets_) widgets_->form->text->refresh();
}

void QtRuntime::wait_for_user() {
  repaint_text_if_changed();
  woken_ = false;
  // The benchmark's click: once, as soon as the form has started.
  if (!autoclick_.empty()) {
    const std::string name = std::exchange(autoclick_, std::string());
    for (std::size_t i = 0; i < controls().size(); ++i) {
      if (controls()[i].description.name == name) clicked(i);
    }
    if (woken_) return;
  }
  // The timer wakes the loop now and then, so that a stop signal is seen.
  QTimer wake;
  wake.start(kWakeInterval);
  waiting_ = true;
  while (!woken_ && !closed() && !stop_requested()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  waiting_ = false;
}

void QtRuntime::service_window() {
  // Throttled: a handler printing line after line must not wait for the screen.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_service_ < kServiceInterval) return;
  last_service_ = now;
  repaint_text_if_changed();
  QCoreApplication::processEvents();
}

int QtRuntime::run_dialog(QDialog& dialog) {
  repaint_text_if_changed();
  if (dialog_seam_) return dialog_seam_(dialog);
  // A stop signal closes the dialog: the program then ends at its next statement.
  QTimer wake;
  QObject::connect(&wake, &QTimer::timeout, &dialog, [&dialog] {
    if (stop_requested()) dialog.reject();
  });
  wake.start(kWakeInterval);
  return dialog.exec();
}

void QtRuntime::show_message(std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::Warning, shown(caption), shown_lines(text), QMessageBox::Ok,
                  window());
  box.setTextFormat(Qt::PlainText);
  run_dialog(box);
}

void QtRuntime::show_error(const ErrorReport& report) {
  QMessageBox box(QMessageBox::Warning, shown(report.caption), shown_lines(report.text),
                  QMessageBox::Ok, window());
  box.setTextFormat(Qt::PlainText);
  // There is no help to show: the Help button leaves the report open.
  QAbstractButton* help = box.addButton(QMessageBox::Help);
  QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
  box.setDefaultButton(QMessageBox::Ok);
  run_dialog(box);
}

std::string QtRuntime::show_file_dialog(std::string_view title, std::string_view default_name,
                                        std::string_view filter_description,
                                        std::string_view pattern) {
  QFileDialog dialog(window(), shown(title));
  // Qt's own dialog: the same everywhere, and a test can look into it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(shown(filter_description) + QStringLiteral(" (") + shown(pattern) +
                       QStringLiteral(")"));
  // The folder of the default name (the current directory when it has none), its file part
  // in the name box.
  const QString name = shown(default_name);
  const QFileInfo info(name);
  dialog.setDirectory(name.contains(QLatin1Char('/')) ? info.absolutePath() : QDir::currentPath());
  dialog.selectFile(info.fileName());
  if (run_dialog(dialog) != QDialog::Accepted) return std::string(kDialogCancelled);
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::string(kDialogCancelled);
  const QString path = QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
  std::optional<std::string> bytes = utf8_to_cp932(path.toStdString());
  if (!bytes) {
    // The program holds names in code page 932: this one could not be handed to it.
    QMessageBox box(QMessageBox::Warning, shown(title),
                    shown(messages::kUnwritableNameText) + QStringLiteral("\n") + path,
                    QMessageBox::Ok, window());
    box.setTextFormat(Qt::PlainText);
    run_dialog(box);
    return std::string(kDialogCancelled);
  }
  return std::move(*bytes);
}

void QtRuntime::control_changed(const Control& control, bool text_changed) {
  if (!widgets_) return;
  const std::size_t index = static_cast<std::size_t>(&control - controls().data());
  if (index >= widgets_->form->controls.size()) return;
  QWidget* widget = widgets_->form->controls[index].get();
  if (!text_changed) {
    show_option_states();
  } else if (auto* label = dynamic_cast<QLabel*>(widget)) {
    label->setText(shown(control.text));
  } else if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
    button->setText(shown(control.text));
  }
}

void QtRuntime::close_form(int) {
  if (!widgets_) return;
  widgets_->form->on_close = nullptr;
  widgets_->form->hide();
  widgets_.reset();
  QCoreApplication::processEvents();
}

}  // namespace penmap::platform
