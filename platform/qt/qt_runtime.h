// The desktop back end on Qt 6 Widgets: the form in a real window, the user at the mouse.
// This header names no Qt header, so the program's main sees the toolkit only through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop_runtime.h"

class QApplication;
class QTranslator;
class QDialog;
class QString;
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

class FormWindow;

class QtRuntime : public DesktopRuntime {
 public:
  // REQUIRES: a QApplication exists.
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

 protected:
  void show_form(const FormDescription& form) override;
  void show_message(std::string_view caption, std::string_view text) override;
  std::optional<std::string> show_file_dialog(const FileDialogRequest& request) override;
  void show_error(const ErrorReport& report) override;
  void control_changed(const Control& control, bool text_changed) override;
  void close_form(int exit_status) override;

  void refresh_text() override;
  void pump() override;
  void wait_for_input() override;
  void show_option_states() override;
  void show_refused_path(std::string_view title, std::string_view text,
                         std::string_view path_utf8) override;

 private:
  // Runs a modal dialog (or hands it to the seam) and returns its result.
  int run_dialog(QDialog& dialog);
  // A warning box with an OK button, owned by the form.
  void warn(const QString& caption, const QString& text);
  // The explanation the error report's Help button shows, in the Help's window
  // (help_window.h), modal, owned by the report.
  void show_help(QWidget& report, std::string_view help);

  std::unique_ptr<FormWindow> form_;
  DialogSeam dialog_seam_;
};

}  // namespace penmap::platform
