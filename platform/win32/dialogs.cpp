#include "platform/win32/dialogs.h"

#include <algorithm>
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

}  // namespace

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
