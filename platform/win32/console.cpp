#include "platform/console.h"

#include <windows.h>  // before the other Windows headers, which need its types

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/win32/wide.h"

namespace penmap::platform {

void use_binary_standard_streams() {
  // The C run-time of Windows turns "\n" into CR LF on text streams.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void write_console(std::string_view utf8) {
  std::fflush(stdout);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // A console shows UTF-16 right whatever its code page; anything else gets the bytes.
  if (out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &mode) &&
      !utf8.empty() && utf8.size() < 0x7fffffff) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n > 0) {
      std::wstring wide(static_cast<std::size_t>(n), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
      DWORD written = 0;
      WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

std::vector<std::optional<std::string>> program_arguments(int, char**) {
  std::vector<std::optional<std::string>> arguments;
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(cp932_of_wide(wide.get()[i]));
  return arguments;
}

}  // namespace penmap::platform
