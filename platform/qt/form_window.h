// The form's window on the Qt desktop: its frame, the text area under the controls, and a
// widget per control of the form's description, in its creation order.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/form.h"
#include "platform/qt/text_area_widget.h"
#include "platform/text_area.h"

class QButtonGroup;

namespace penmap::platform {

class FormWindow : public QWidget {
 public:
  // Called with a control's index when the user clicks it (or double-clicks a label).
  using ClickHandler = std::function<void(std::size_t index, bool double_click)>;

  // REQUIRES: area outlives the window.
  FormWindow(const FormDescription& form, const TextArea& area, ClickHandler on_click);
  ~FormWindow() override;

  std::function<void()> on_close;

  TextAreaWidget& text() { return *text_; }
  // Checks each option button whose entry in states is 1 and clears the others.
  void set_option_states(const std::vector<int>& states);
  void set_control_text(std::size_t index, const QString& text);

  // Its frame, not its client area, has the form's position and size: the window fits
  // itself again whenever the frame's margins become known or change. The frame stands
  // inside the work area of its screen.
  void fit_frame();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The form's position, moved the least so that its frame lies inside the available
  // geometry of the screen that holds it (at the top-left corner when it is larger).
  QPoint on_the_screen() const;
  // One widget of the kind the description names, in its place.
  void add_control(const ControlDescription& d, std::size_t index, const QFont& font,
                   QButtonGroup*& group);

  ClickHandler on_click_;
  QPoint position_;
  QSize outer_;
  bool sizable_;
  bool fitted_ = false;
  QMargins margins_;
  // The children, destroyed before the window (members go before the QWidget base).
  std::unique_ptr<TextAreaWidget> text_;
  std::vector<std::unique_ptr<QWidget>> controls_;  // in the form's creation order
  std::vector<std::unique_ptr<QButtonGroup>> groups_;
  QWidget* previous_stop_ = nullptr;
};

}  // namespace penmap::platform
