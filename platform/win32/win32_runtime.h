// The native Windows back end: the form as a window of its own, drawn by Windows, the user
// at the mouse. This header names no Windows header, so the program's main sees the
// system only through it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime.h"

namespace penmap::platform {

// The program file's name without folder and extension, in code page 932 ("penmap").
std::string program_file_stem();

// The test seam. When the environment variable PENMAP_TEST_SEAM names a folder, the back
// end shows no modal dialog: it writes one line per dialog, fully set up, to
// <folder>\dialogs.txt and takes the user's answer from line n of <folder>\answers.txt
// (n counting the dialogs from 0): "ok" for a message box, "cancel" or "choose<TAB>PATH" for
// the file-open dialog; with no such line a message box gets OK and a file dialog Cancel.
// Each time the program waits for the user it writes the text area to <folder>\text.txt
// (20 rows of code page 932 bytes, each ended by CR LF). Lines are UTF-8, fields separated
// by a tab, a tab, CR, LF or backslash inside a field written as \t, \r, \n, \\.
//   message <TAB> caption <TAB> text <TAB> MB_ flags (hex) <TAB> owned by the form (1/0)
//   file <TAB> title <TAB> filter (NULs as |) <TAB> name box <TAB> start folder
//        <TAB> OFN_ flags (hex) <TAB> owned by the form (1/0)
// Whatever the seam, the form answers the registered window message kWaitCountMessage with
// the number of event waits begun so far while it waits for the user, and 0 while a
// handler runs, so a test knows when a click has been handled; and kTextCellMessage with
// the text area's cell width (low word) and row height (high word) in pixels, or with
// wParam 1 the width of the text font's half-width characters and its line height.
inline constexpr wchar_t kWaitCountMessage[] = L"Penmap.WaitCount";
inline constexpr wchar_t kTextCellMessage[] = L"Penmap.TextCell";
inline constexpr int kFirstControlId = 1001;  // the form's controls in creation order

class Win32Runtime : public Runtime {
 public:
  // The window is serviced at least this often while a handler runs.
  static constexpr auto kServiceInterval = std::chrono::milliseconds(25);

  // When the environment variable PENMAP_AUTOCLICK names a control, that control is
  // clicked once, after the form's start event has run.
  explicit Win32Runtime(std::string program_name = program_file_stem());
  ~Win32Runtime() override;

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
  struct Window;
  friend struct Window;

  // A click on control number index, as the user makes it (BN_CLICKED, STN_CLICKED).
  void clicked(std::size_t index, bool double_click);
  void show_option_states();
  void repaint_text_if_changed();
  // Dispatches every waiting message; false when the program is to end.
  void pump_messages();

  std::unique_ptr<Window> window_;
  std::string autoclick_;
  bool woken_ = false;
  bool waiting_ = false;
  unsigned waits_ = 0;  // event waits begun
  std::chrono::steady_clock::time_point last_service_{};
};

}  // namespace penmap::platform
