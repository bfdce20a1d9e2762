// The native Windows back end: the form as a window of its own, drawn by Windows, the user
// at the mouse. This header names no Windows header, so the program's main sees the
// system only through it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop_runtime.h"

struct HWND__;  // windows.h's window handle: HWND is HWND__*

namespace penmap::platform {

class FormWindow;
class TestSeam;

// The program file's name without folder and extension, in code page 932 ("penmap").
std::string program_file_stem();

// A text the program tells before its form starts (its version, its usage), UTF-8, in a
// message box of its own, penmap.exe having no console; the test seam records it.
void show_text_box(std::string_view caption_utf8, std::string_view text_utf8);

// Whatever the test seam (test_seam.h), the form answers the registered window message
// kWaitCountMessage with the number of event waits begun so far while it waits for the
// user, and 0 while a handler runs, so a test knows when a click has been handled; and
// kTextCellMessage with the text area's cell width (low word) and row height (high word)
// in pixels, or with wParam 1 the width of the text font's half-width characters and its
// line height.
inline constexpr wchar_t kWaitCountMessage[] = L"Penmap.WaitCount";
inline constexpr wchar_t kTextCellMessage[] = L"Penmap.TextCell";
inline constexpr int kFirstControlId = 1001;  // the form's controls in creation order

class Win32Runtime : public DesktopRuntime {
 public:
  explicit Win32Runtime(std::string program_name = program_file_stem());
  ~Win32Runtime() override;

 protected:
  void show_form(const FormDescription& form) override;
  void show_message(std::string_view caption, std::string_view text) override;
  std::optional<std::string> show_file_dialog(const FileDialogRequest& request) override;
  void show_error(const ErrorReport& report) override;
  void control_changed(const Control& control, bool text_changed) override;
  void close_form(int exit_status) override;

  void refresh_text() override;
  // Dispatches every waiting message; a WM_QUIT among them closes the form.
  void pump() override;
  void wait_for_input() override;
  void show_option_states() override;
  void about_to_wait() override;
  void show_refused_path(std::string_view title, std::string_view text,
                         std::string_view path_utf8) override;

 private:
  friend class FormWindow;

  // The Help button of the error report that is open: its explanation help (code page 932),
  // in the Help's window (help_window.h), modal to the report. Nothing when there is none.
  void explain(HWND__* report, std::string_view help);

  std::unique_ptr<FormWindow> window_;
  std::unique_ptr<TestSeam> seam_;  // nullptr when the test seam is off
  bool explaining_ = false;         // the Help's window is open
};

}  // namespace penmap::platform
