// The desktop back end on Qt 6 Widgets: the form in a real window, the user at the mouse.
// This header names no Qt header, so the program's main sees the toolkit only through it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime.h"

class QApplication;
class QTranslator;
class QDialog;
class QWidget;

namespace penmap::platform {

// The process's one QApplication. Create it before any QtRuntime, and keep it longer.
// Qt's own texts (dialog buttons and labels) are in the language of the system's locale.
class QtApplication {
 public:
  // The exit status when no window can be opened: there is no display, or Qt's platform
  // could not start on it. The process ends in the constructor, after one line on stderr.
  static constexpr int kNoDisplayStatus = 3;

  QtApplication(int& argc, char** argv);
  ~QtApplication();
  QtApplication(const QtApplication&) = delete;
  QtApplication& operator=(const QtApplication&) = delete;

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QTranslator> translator_;  // goes before the application
};

class QtRuntime : public Runtime {
 public:
  // The window is serviced at most this often while a handler runs.
  static constexpr auto kServiceInterval = std::chrono::milliseconds(30);

  // REQUIRES: a QApplication exists. When the environment variable PENMAP_AUTOCLICK names
  // a control, that control is clicked once, after the form's start event has run.
  explicit QtRuntime(std::string program_name = "penmap");
  ~QtRuntime() override;

  // The form's window; nullptr before the form is shown and after it is closed.
  QWidget* window() const;

  // --- for tests ---
  // When set, a modal dialog (message box, error report, file-open dialog) is handed to
  // the seam, fully set up, instead of being run; its return value stands for the user's
  // answer (a QDialog::DialogCode, or for a message box the QMessageBox button pressed).
  using DialogSeam = std::function<int(QDialog& dialog)>;
  void set_dialog_seam(DialogSeam seam);
  // True while the program waits for the user and nothing has happened yet.
  bool waiting_for_user() const { return waiting_ && !woken_ && !closed(); }

 protected:
  void show_form(const FormDescription& form) override;
  void wait_for_user() override;
  void service_window() override;
  void show_message(std::string_view caption, std::string_view text) override;
  std::string show_file_dialog(std::string_view title, std::string_view default_name,
                               std::string_view filter_description,
                               std::string_view pattern) override;
  void show_error(const ErrorReport& report) override;
  void control_changed(const Control& control, bool text_changed) override;
  void close_form(int exit_status) override;

 private:
  struct Widgets;

  // A click on control number index, as the user makes it.
  void clicked(std::size_t index);
  // Shows the option buttons exactly as the controls' states say.
  void show_option_states();
  void repaint_text_if_changed();
  // Runs a modal dialog (or hands it to the seam) and returns its result.
  int run_dialog(QDialog& dialog);

  std::unique_ptr<Widgets> widgets_;
  DialogSeam dialog_seam_;
  std::string autoclick_;  // control to click once the form has started; empty when none
  bool woken_ = false;     // the user did something since the event wait began
  bool waiting_ = false;   // inside the event wait
  std::chrono::steady_clock::time_point last_service_{};
};

}  // namespace penmap::platform
