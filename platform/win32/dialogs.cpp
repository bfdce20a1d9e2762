#include "platform/win32/dialogs.h"

// After windows.h, which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace penmap::platform {
namespace {

std::wstring current_directory() {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(out.size()), out.data());
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(n);
  }
}

// The Help of the report box that is open on this thread; nullptr when none is.
thread_local const std::function<void(HWND)>* t_report_help = nullptr;
thread_local HWND t_report = nullptr;
constexpr UINT_PTR kReportSubclass = 1;

// The report box's own procedure before the dialog's: Windows would turn the Help button
// into WM_HELP for the callback; Wine leaves the button without effect. Both come here.
LRESULT CALLBACK report_procedure(HWND box, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR) {
  if (message == WM_COMMAND && LOWORD(wp) == IDHELP) {
    if (t_report_help != nullptr) (*t_report_help)(box);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, &report_procedure, kReportSubclass);
  return DefSubclassProc(box, message, wp, lp);
}

// Takes the report box as it becomes active: the first dialog on this thread while the
// report is asked for.
LRESULT CALLBACK report_hook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_ACTIVATE && t_report == nullptr) {
    const HWND box = reinterpret_cast<HWND>(wp);
    wchar_t name[16] = {};
    GetClassNameW(box, name, 16);
    if (std::wstring_view(name) == L"#32770") {
      t_report = box;
      SetWindowSubclass(box, &report_procedure, kReportSubclass, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// F1 in the report box.
void CALLBACK report_help_key(HELPINFO*) {
  if (t_report_help != nullptr && t_report != nullptr) (*t_report_help)(t_report);
}

}  // namespace

void show_report_box(HWND owner, const std::wstring& caption, const std::wstring& text, UINT flags,
                     const std::function<void(HWND report)>& on_help) {
  t_report_help = &on_help;
  t_report = nullptr;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, &report_hook, nullptr, GetCurrentThreadId());
  MSGBOXPARAMSW box{};
  box.cbSize = sizeof box;
  box.hwndOwner = owner;
  box.lpszText = text.c_str();
  box.lpszCaption = caption.c_str();
  box.dwStyle = flags;
  box.lpfnMsgBoxCallback = &report_help_key;
  MessageBoxIndirectW(&box);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  t_report_help = nullptr;
  t_report = nullptr;
}

void show_message_box(HWND owner, TestSeam* seam, const std::wstring& caption,
                      const std::wstring& text, UINT flags) {
  if (seam != nullptr) {
    seam->message(caption, text, flags, owner != nullptr);
    return;
  }
  MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

std::optional<std::wstring> choose_file(HWND owner, TestSeam* seam, const FileDialogSetup& setup) {
  std::wstring filter = setup.filter_description;
  filter += L'\0';
  filter += setup.pattern;
  filter += L'\0';
  const std::wstring kept_directory = current_directory();
  const std::wstring folder = setup.folder.empty() ? kept_directory : setup.folder;
  std::vector<wchar_t> buffer(32768, L'\0');
  std::copy_n(setup.file.begin(), std::min(setup.file.size(), buffer.size() - 1), buffer.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = setup.title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  const bool chosen =
      seam != nullptr ? seam->open_file(ofn, owner != nullptr) : GetOpenFileNameW(&ofn) != FALSE;
  // The dialog may move the current directory whatever its flags say: it is put back, so
  // the program's relative names still mean the start-up folder.
  SetCurrentDirectoryW(kept_directory.c_str());
  if (!chosen) return std::nullopt;
  return std::wstring(buffer.data());
}

}  // namespace penmap::platform
