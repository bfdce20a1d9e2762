// The modal dialogs of the Windows back end, owned by the form: the message box and the
// file-open dialog, shown by Windows or, when the test seam is on, answered by it.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/win32/test_seam.h"

namespace penmap::platform {

// REQUIRES (both): seam is nullptr when the test seam is off.
void show_message_box(HWND owner, TestSeam* seam, const std::wstring& caption,
                      const std::wstring& text, UINT flags);

// The error report: a message box with a Help button, which calls on_help with the box
// (both the button and F1 in the box), the box staying open.
void show_report_box(HWND owner, const std::wstring& caption, const std::wstring& text, UINT flags,
                     const std::function<void(HWND report)>& on_help);

// What the file-open dialog starts with: UTF-16 texts as the user reads them.
struct FileDialogSetup {
  std::wstring title, filter_description, pattern;
  std::wstring folder;  // empty: the current directory
  std::wstring file;    // in the name box
};
// The chosen file's full path; nullopt when the user cancels. The current directory is
// what it was before, whatever the dialog did to it.
std::optional<std::wstring> choose_file(HWND owner, TestSeam* seam, const FileDialogSetup& setup);

}  // namespace penmap::platform
