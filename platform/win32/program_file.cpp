/*
 * Finds a program in the running program's own folder, by its stem plus .exe, and gives its path
 * only when a regular file stands there.
 */
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/program_file.h"
#include "platform/win32/wide.h"

namespace penmap::platform {

std::optional<std::string> companion_program(std::string_view stem) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n == 0) return std::nullopt;
    // A length equal to the buffer's means a path cut short, so the buffer doubles (260, 520) and
    // the call repeats.
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::filesystem::path path =
      std::filesystem::path(self).parent_path() / (utf8_to_utf16(stem) + L".exe");
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return cp932_of_wide(path.wstring());
}

}  // namespace penmap::platform
