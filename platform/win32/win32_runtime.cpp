/*
 * Puts the desktop runtime's form and dialogs on native windows. window_ is null until show_form
 * creates it, and the methods test it before use. wait_for_input calls pump to dispatch messages
 * and sleeps between rounds until a handler has woken or closed the program or a stop is
 * requested. Program texts come in code page 932 and leave as UTF-16, while a chosen path returns
 * as UTF-8. If the environment sets up a test seam, the dialog calls receive it or are answered by
 * it.
 */
#include "platform/win32/win32_runtime.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "messages/help.h"
#include "platform/help_text.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/form_window.h"
#include "platform/win32/help_window.h"
#include "platform/win32/test_seam.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

constexpr UINT kTextFlags = MB_OK | MB_ICONINFORMATION;  // a text told before the form

// The Help's window shows help (code page 932).
HelpWindowText help_window_text(std::string_view help) {
  return {.caption = cp932_to_shown(messages::kHelpCaption),
          .text = cp932_to_shown(help),
          .commands = cp932_to_shown(copied_command(help))};
}

}  // namespace

std::string program_file_stem() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "penmap";
    // A result equal to the buffer size means the path was cut off, so only a smaller one is
    // taken. Otherwise the buffer doubles, from 260 to 520 and so on, and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::wstring stem = std::filesystem::path(path).stem().wstring();
  // A name without a code page 932 form gives no bytes, and then the fixed name is used.
  std::optional<std::string> bytes = cp932_of_wide(stem);
  return bytes && !bytes->empty() ? *bytes : std::string("penmap");
}

void show_text_box(std::string_view caption_utf8, std::string_view text_utf8) {
  if (text_utf8.ends_with('\n')) text_utf8.remove_suffix(1);  // a box needs no last line end
  // Read here because this free function has no runtime object whose seam_ it could use.
  std::optional<TestSeam> seam = TestSeam::from_environment();
  show_message_box(nullptr, seam ? &*seam : nullptr, utf8_to_utf16(caption_utf8),
                   utf8_to_utf16(text_utf8), kTextFlags);
}

Win32Runtime::Win32Runtime(std::string program_name) : DesktopRuntime(std::move(program_name)) {
  if (std::optional<TestSeam> seam = TestSeam::from_environment()) {
    seam_ = std::make_unique<TestSeam>(std::move(*seam));
  }
}

Win32Runtime::~Win32Runtime() = default;

void Win32Runtime::show_form(const FormDescription& form) {
  window_ = std::make_unique<FormWindow>(*this, form);
  // Must follow the assignment of window_, without which it returns at once. Done before show, so
  // the form appears with its selection already marked.
  show_option_states();
  window_->show();
}

void Win32Runtime::show_option_states() {
  if (!window_) return;
  // Control i of the runtime belongs to window i of the form, so the shorter of the two lists ends
  // the loop.
  for (std::size_t i = 0; i < controls().size() && i < window_->control_count(); ++i) {
    if (controls()[i].description.kind != ControlKind::kOption) continue;
    SendMessageW(window_->control(i), BM_SETCHECK,
                 controls()[i].state == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void Win32Runtime::refresh_text() {
  if (window_) window_->refresh_text();
}

void Win32Runtime::about_to_wait() {
  if (window_ && seam_) seam_->write_text(text_area());
}

void Win32Runtime::pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW returns true for WM_QUIT as for other messages, so the loop has to look for it
    // itself.
    if (msg.message == WM_QUIT) {
      user_closes();
      return;
    }
    // Fetched again for each message, since dispatching the previous one may have changed it.
    const HWND form = window_ ? window_->handle() : nullptr;
    // The dialog manager gives the form its keyboard: Tab between the tab stops, the arrow
    // keys within the group of option buttons.
    if (form != nullptr && IsDialogMessageW(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Runtime::wait_for_input() {
  while (!woken() && !closed() && !stop_requested()) {
    pump();
    // The handlers run inside pump, so without this second test a click just handled would still
    // sit out a wait.
    if (woken() || closed()) break;
    // Wakes now and then, so that a stop signal is seen.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(kWakeInterval.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

void Win32Runtime::show_message(std::string_view caption, std::string_view text) {
  refresh_text();
  if (window_) {
    show_message_box(window_->handle(), seam_.get(), cp932_to_shown(caption), cp932_to_shown(text),
                     MB_OK | MB_ICONEXCLAMATION);
  }
}

void Win32Runtime::show_error(const ErrorReport& report) {
  refresh_text();
  if (!window_) return;
  const std::wstring caption = cp932_to_shown(report.caption);
  const std::wstring text = cp932_to_shown(report.text);
  constexpr UINT kFlags = MB_OK | MB_HELP | MB_ICONWARNING;
  if (seam_) {
    std::string answer = seam_->message(caption, text, kFlags, window_->handle() != nullptr);
    // Each "help" is followed by a further answer, even when there is no explanation to show:
    // "help", "help", "ok" goes round twice and then ends.
    for (; answer == "help"; answer = seam_->answer()) {
      if (!report.help.empty()) seam_->help(help_window_text(report.help), true);
    }
    return;
  }
  // Help shows the explanation, when there is one; the report stays open.
  show_report_box(window_->handle(), caption, text, kFlags,
                  [this, &report](HWND box) { explain(box, report.help); });
}

void Win32Runtime::explain(HWND report, std::string_view help) {
  // Messages still run while the Help's window is open; the flag keeps another Help press from
  // opening a second one.
  if (help.empty() || explaining_) return;
  explaining_ = true;
  show_help_window(report, help_window_text(help));
  explaining_ = false;
}

std::optional<std::string> Win32Runtime::show_file_dialog(const FileDialogRequest& request) {
  if (!window_) return std::nullopt;
  refresh_text();
  // The folder of the default name (the current directory when it has none), its file
  // part in the name box.
  const DefaultName name = split_default_name(request.default_name, "\\/");
  const FileDialogSetup setup{.title = cp932_to_shown(request.title),
                              .filter_description = cp932_to_shown(request.filter_description),
                              .pattern = cp932_to_shown(request.pattern),
                              .folder = cp932_to_shown(name.folder),
                              .file = cp932_to_shown(name.file)};
  const std::optional<std::wstring> path = choose_file(window_->handle(), seam_.get(), setup);
  if (!path) return std::nullopt;
  // UTF-8 keeps a name such as é.def whole, which code page 932 could not.
  return accept_chosen_path(request.title, utf16_to_utf8(*path));
}

void Win32Runtime::show_refused_path(std::string_view title, std::string_view text,
                                     std::string_view path_utf8) {
  show_message_box(window_ ? window_->handle() : nullptr, seam_.get(), cp932_to_shown(title),
                   cp932_to_shown(text) + L"\r\n" + utf8_to_utf16(path_utf8),
                   MB_OK | MB_ICONEXCLAMATION);
}

void Win32Runtime::control_changed(const Control& control, bool text_changed) {
  if (!window_) return;
  const std::size_t index = index_of(control);
  if (index >= window_->control_count()) return;
  if (!text_changed) {
    // Selecting one option button can clear another, so all are set again, not just the changed
    // one.
    show_option_states();
    return;
  }
  SetWindowTextW(window_->control(index), cp932_to_shown(control.text).c_str());
}

void Win32Runtime::close_form(int) {
  if (!window_ || window_->handle() == nullptr) return;
  window_->destroy();
  // Dispatches what the destruction left in the queue before returning.
  pump();
}

}  // namespace penmap::platform
