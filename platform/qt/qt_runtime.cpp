/*
 * Runs the program's form and dialogs on Qt's event loop. Clicks and the close button pass from
 * the form window to the base class, and wait_for_input processes events until the base class
 * reports input, a close or a stop. Dialogs go through run_dialog, which gives them the same
 * handling of stop signals and test seams. The form exists only between show_form and close_form;
 * the methods that update it do nothing outside that span.
 */
#include "platform/qt/qt_runtime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <utility>
#include <vector>

#include "messages/help.h"
#include "platform/qt/form_window.h"
#include "platform/qt/help_window.h"
#include "platform/qt/qt_text.h"

namespace penmap::platform {

QtRuntime::QtRuntime(std::string program_name) : DesktopRuntime(std::move(program_name)) {}

QtRuntime::~QtRuntime() = default;

// Null while there is no form; a dialog opened then has no parent.
QWidget* QtRuntime::window() const { return form_.get(); }

void QtRuntime::set_dialog_seam(DialogSeam seam) { dialog_seam_ = std::move(seam); }

void QtRuntime::show_form(const FormDescription& form) {
  form_ = std::make_unique<FormWindow>(
      form, text_area(),
      [this](std::size_t index, bool double_click) { clicked(index, double_click); });
  show_option_states();
  form_->on_close = [this] { user_closes(); };
  form_->show();
  // Lets the window system's first events arrive, so that fit_frame has real margins to measure.
  QCoreApplication::processEvents();
  form_->fit_frame();
}

void QtRuntime::show_option_states() {
  if (!form_) return;
  std::vector<int> states;
  // In the order of controls(), which must match the order of the form's description, as the
  // window pairs the two by index.
  for (const Control& control : controls()) states.push_back(control.state);
  form_->set_option_states(states);
}

void QtRuntime::refresh_text() {
  if (form_) form_->text().refresh();
}

void QtRuntime::wait_for_input() {
  // The timer wakes the loop now and then, so that a stop signal is seen.
  QTimer wake;
  // No slot is connected: the timeout event alone makes processEvents return, and the loop tests
  // its conditions again.
  wake.start(kWakeInterval);
  while (!woken() && !closed() && !stop_requested()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void QtRuntime::pump() { QCoreApplication::processEvents(); }

int QtRuntime::run_dialog(QDialog& dialog) {
  // Brings the text area up to date first, so that the user sees the latest output behind the
  // dialog.
  refresh_text();
  if (dialog_seam_) return dialog_seam_(dialog);
  // A stop signal closes the dialog: the program then ends at its next statement.
  QTimer wake;
  // Each open dialog has its own timer, so a stop closes the Help and also the report beneath it.
  // A rejected file dialog counts as cancelled.
  QObject::connect(&wake, &QTimer::timeout, &dialog, [&dialog] {
    if (stop_requested()) dialog.reject();
  });
  wake.start(kWakeInterval);
  return dialog.exec();
}

void QtRuntime::warn(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, window());
  box.setTextFormat(Qt::PlainText);
  run_dialog(box);
}

void QtRuntime::show_message(std::string_view caption, std::string_view text) {
  warn(shown(caption), shown_lines(text));
}

void QtRuntime::show_error(const ErrorReport& report) {
  QMessageBox box(QMessageBox::Warning, shown(report.caption), shown_lines(report.text),
                  QMessageBox::Ok, window());
  box.setTextFormat(Qt::PlainText);
  // The Help button leaves the report open; it shows the explanation, when there is one.
  QAbstractButton* help = box.addButton(QMessageBox::Help);
  // addButton has already tied the button to the closing of the box. This cuts every receiver of
  // clicked, so it must come before the connect below.
  QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
  if (!report.help.empty()) {
    // The references stay valid because run_dialog returns only after the box is done.
    QObject::connect(help, &QAbstractButton::clicked, &box,
                     [this, &box, &report] { show_help(box, report.help); });
  }
  box.setDefaultButton(QMessageBox::Ok);
  run_dialog(box);
}

void QtRuntime::show_help(QWidget& report, std::string_view help) {
  HelpWindow window(&report, messages::kHelpCaption, help);
  run_dialog(window);
}

std::optional<std::string> QtRuntime::show_file_dialog(const FileDialogRequest& request) {
  QFileDialog dialog(window(), shown(request.title));
  // Qt's own dialog: the same everywhere, and a test can look into it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Qt reads the patterns from the parentheses: "Drawings" and "*.dat" become "Drawings (*.dat)".
  // HideNameFilterDetails keeps that part out of the list shown.
  dialog.setNameFilter(shown(request.filter_description) + QStringLiteral(" (") +
                       shown(request.pattern) + QStringLiteral(")"));
  // The folder of the default name (the current directory when it has none), its file part
  // in the name box.
  const DefaultName name = split_default_name(request.default_name, "/");
  dialog.setDirectory(name.folder.empty() ? QDir::currentPath()
                                          : QDir(shown(name.folder)).absolutePath());
  // Comes after setDirectory, because a bare file name is taken relative to the dialog's folder.
  dialog.selectFile(shown(name.file));
  if (run_dialog(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const QString path = QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
  // The path goes on as UTF-8; accept_chosen_path has the last word on whether it is returned.
  return accept_chosen_path(request.title, path.toStdString());
}

void QtRuntime::show_refused_path(std::string_view title, std::string_view text,
                                  std::string_view path_utf8) {
  // Title and text are decoded by shown, but the path is already UTF-8 and must not be decoded
  // that way.
  warn(shown(title), shown(text) + QStringLiteral("\n") + QString::fromUtf8(path_utf8));
}

void QtRuntime::control_changed(const Control& control, bool text_changed) {
  if (!form_) return;
  if (!text_changed) {
    // Copies all the states, not just this control's, since choosing one option can clear another.
    show_option_states();
  } else {
    form_->set_control_text(index_of(control), shown(control.text));
  }
}

void QtRuntime::close_form(int) {
  if (!form_) return;
  // Cleared first, so that taking the window down cannot be reported as the user closing it.
  form_->on_close = nullptr;
  form_->hide();
  form_.reset();
  // Handles the events still pending, so that the window leaves the screen now.
  QCoreApplication::processEvents();
}

}  // namespace penmap::platform
