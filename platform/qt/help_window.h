// The error report's Help in a window of its own, modal to the report: the explanation in
// a read-only plain text whose lines the user can select and copy, in a fixed-width font in
// which each command stands on a line of its own; a button copies the first command, one the
// whole text, to the clipboard. Sized to its text, inside the screen's available area.
#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

class QPlainTextEdit;
class QPushButton;

namespace penmap::platform {

class HelpWindow : public QDialog {
 public:
  // help: the explanation, code page 932, set out as help_text.h tells.
  HelpWindow(QWidget* owner, std::string_view caption, std::string_view help);

  QPlainTextEdit* text() const { return text_; }
  QPushButton* copy_commands() const { return copy_commands_; }
  QPushButton* copy_all() const { return copy_all_; }

 private:
  QPlainTextEdit* text_;
  QPushButton* copy_commands_;
  QPushButton* copy_all_;
  QString commands_;  // the command the copy button copies
};

}  // namespace penmap::platform
