/*
 * Builds the form's window from its description and keeps the window's outer frame, not its client
 * area, at the described size. User clicks travel from a control's signal to the one click
 * handler, tagged with the control's index in the description; changes the program makes come back
 * through the same index. The window system decides the frame's margins, so the constructor sets a
 * provisional size and the event handler corrects it once the window is visible.
 */
#include "platform/qt/form_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <utility>

#include "platform/desktop_runtime.h"
#include "platform/qt/icon.h"
#include "platform/qt/qt_text.h"

namespace penmap::platform {
namespace {

// A label that reports clicks (the form declares click events for it).
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void(bool double_click)> on_click;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the label and released outside it counts as no click.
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

// The tool's icon at its own size, and larger for docks and task switchers.
QIcon make_icon() {
  QIcon icon;
  // Scale 1 gives 16 x 16 pixels, scale 3 gives 48 x 48.
  for (const int scale : {1, 3}) icon.addPixmap(QPixmap::fromImage(icon_image(scale)));
  return icon;
}

// Every control: black text on the form's background.
QPalette form_palette(QPalette palette, int background_index) {
  const QColor background = palette_colour(background_index), black = palette_colour(0);
  // Set on the form, these colours reach its child widgets too, because Qt hands a parent's
  // palette down to them.
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, background);
  }
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, black);
  }
  return palette;
}

std::unique_ptr<QWidget> make_option(const ControlDescription& d, QWidget* form,
                                     std::function<void()> clicked) {
  auto radio = std::make_unique<QRadioButton>(shown(d.text), form);
  // Qt emits clicked for a user's click but not for setChecked, so states copied in by
  // set_option_states do not come back as clicks.
  QObject::connect(radio.get(), &QAbstractButton::clicked, form, std::move(clicked));
  return radio;
}

std::unique_ptr<QWidget> make_button(const ControlDescription& d, QWidget* form,
                                     std::function<void()> clicked) {
  auto button = std::make_unique<QPushButton>(shown(d.text), form);
  button->setAutoDefault(false);
  button->setDefault(false);
  QObject::connect(button.get(), &QAbstractButton::clicked, form, std::move(clicked));
  return button;
}

std::unique_ptr<QWidget> make_label(const ControlDescription& d, QWidget* form,
                                    std::function<void(bool)> clicked) {
  auto label = std::make_unique<ClickLabel>(shown(d.text), form);
  // Plain text, so that a caption that looks like markup is shown as written.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  if (d.bordered) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
  }
  label->on_click = std::move(clicked);
  return label;
}

}  // namespace

FormWindow::FormWindow(const FormDescription& form, const TextArea& area, ClickHandler on_click)
    : on_click_(std::move(on_click)),
      position_(form.left, form.top),
      outer_(form.width, form.height),
      sizable_(form.sizable) {
  setObjectName(QString::fromStdString(form.name));
  // CustomizeWindowHint turns off the default title bar buttons; the minimize and maximize buttons
  // then appear only where the form asks for them.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (form.minimize_box) flags |= Qt::WindowMinimizeButtonHint;
  if (form.maximize_box) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setWindowTitle(shown(form.caption));
  setWindowIcon(make_icon());
  setPalette(form_palette(palette(), form.background));
  setAutoFillBackground(true);

  // The text area lies under the controls: created first.
  text_ = std::make_unique<TextAreaWidget>(this, area, form.text_font,
                                           palette_colour(form.text_foreground),
                                           palette_colour(form.text_background));
  text_->setObjectName(QStringLiteral("TEXTAREA"));
  text_->move(DesktopRuntime::kTextLeft, 0);

  const QFont control_font = font_for(form.control_font);
  QButtonGroup* group = nullptr;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    add_control(form.controls[i], i, control_font, group);
  }
  // Provisional: resize sets the client area, so the window is too large by its frame until
  // fit_frame has measured the margins.
  move(form.left, form.top);
  resize(form.width, form.height);
}

// Defined here because the header only declares QButtonGroup, and destroying groups_ needs the
// complete type.
FormWindow::~FormWindow() = default;

// The caller's group pointer carries the open option group from one call to the next. An option
// joins it, or opens a new one when it is null; a control of another kind leaves it open unless it
// has group_start. For example, options A and B, a button with group_start, then option C give the
// groups A, B and C alone.
void FormWindow::add_control(const ControlDescription& d, std::size_t index, const QFont& font,
                             QButtonGroup*& group) {
  const auto click = [this, index] { on_click_(index, false); };
  if (d.group_start) group = nullptr;
  std::unique_ptr<QWidget> widget;
  switch (d.kind) {
    case ControlKind::kOption:
      widget = make_option(d, this, click);
      if (group == nullptr) {
        group = groups_.emplace_back(std::make_unique<QButtonGroup>()).get();
        group->setExclusive(true);
      }
      group->addButton(static_cast<QAbstractButton*>(widget.get()));
      break;
    case ControlKind::kButton:
      widget = make_button(d, this, click);
      break;
    case ControlKind::kLabel:
      widget = make_label(d, this, [this, index](bool twice) { on_click_(index, twice); });
      break;
  }
  widget->setObjectName(QString::fromStdString(d.name));
  widget->setFont(font);
  widget->setGeometry(d.left, d.top, d.width, d.height);
  widget->setFocusPolicy(d.tab_stop ? Qt::StrongFocus : Qt::NoFocus);
  if (d.tab_stop) {
    // Chains each tab stop to the one before it, so Tab follows the creation order and skips the
    // controls without a stop.
    if (previous_stop_ != nullptr) QWidget::setTabOrder(previous_stop_, widget.get());
    previous_stop_ = widget.get();
  }
  // One entry per described control, in the same order: the index captured in click and the index
  // the setters take both depend on it.
  controls_.push_back(std::move(widget));
}

void FormWindow::set_option_states(const std::vector<int>& states) {
  // The group must let go of its one-checked rule while the states are copied over.
  for (auto& group : groups_) group->setExclusive(false);
  // States run parallel to controls_, so entries for buttons and labels are passed over. An
  // exclusive group would refuse to clear its checked button, and a state list of all zeros could
  // then not be shown.
  for (std::size_t i = 0; i < states.size() && i < controls_.size(); ++i) {
    if (auto* radio = dynamic_cast<QRadioButton*>(controls_[i].get())) {
      radio->setChecked(states[i] == 1);
    }
  }
  for (auto& group : groups_) group->setExclusive(true);
}

void FormWindow::set_control_text(std::size_t index, const QString& text) {
  if (index >= controls_.size()) return;
  QWidget* widget = controls_[index].get();
  if (auto* label = dynamic_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  }
}

// Example: an outer size of 300 x 200 with margins of 4 left, 4 right, 30 top and 4 bottom leaves
// a client area of 292 x 166.
void FormWindow::fit_frame() {
  const QRect frame = frameGeometry(), client = geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
  // The resize and move below raise events that call this method again; equal margins end that
  // recursion, and they also leave a later move or resize by the user alone. fitted_ lets the
  // first call through even when the margins are all zero, which is what margins_ starts as.
  if (fitted_ && margins == margins_) return;
  fitted_ = true;
  margins_ = margins;
  const QSize client_size(outer_.width() - margins.left() - margins.right(),
                          outer_.height() - margins.top() - margins.bottom());
  if (sizable_) {
    resize(client_size);
  } else {
    // A fixed size also takes the resizing borders' effect away; it has to be set anew whenever
    // the margins change.
    setFixedSize(client_size);
  }
  move(on_the_screen());  // a window's position is its frame's
}

QPoint FormWindow::on_the_screen() const {
  // No screen is found when the form's position lies outside all of them; the window's own screen
  // then serves, and without that one the position stays as described.
  QScreen* shown_on = QGuiApplication::screenAt(position_);
  if (shown_on == nullptr) shown_on = screen();
  if (shown_on == nullptr) return position_;
  const QRect work = shown_on->availableGeometry();
  const ScreenRect kept =
      kept_inside({position_.x(), position_.y(), outer_.width(), outer_.height()},
                  {work.x(), work.y(), work.width(), work.height()});
  return {kept.left, kept.top};
}

bool FormWindow::event(QEvent* event) {
  const bool result = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      // Margins are not known before the window is shown, and may arrive with any of these three
      // events.
      if (isVisible()) fit_frame();
      break;
    default:
      break;
  }
  return result;
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The callback runs while the window still exists. Accepting the event then only hides the
  // window, since WA_DeleteOnClose is not set; its owner destroys it.
  if (on_close) on_close();
  event->accept();
}

}  // namespace penmap::platform
