#include "platform/console.h"

#include <windows.h>  // before the other Windows headers, which need its types

#include <fcntl.h>
#include <io.h>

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

namespace {

// The handle of stream (standard output or error), with what the C run-time holds of it
// written first.
HANDLE standard_handle(std::FILE* stream) {
  std::fflush(stream);
  const HANDLE out = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return out == INVALID_HANDLE_VALUE ? nullptr : out;
}

bool is_console(HANDLE out) {
  DWORD mode = 0;
  return out != nullptr && GetConsoleMode(out, &mode);
}

// A console shows UTF-16 right whatever its code page.
bool write_wide(HANDLE out, std::string_view utf8) {
  const std::wstring wide = utf8_to_utf16(utf8);
  if (wide.empty()) return utf8.empty();
  DWORD written = 0;
  return WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
         written == wide.size();
}

// The bytes as they are, whether or not the program made its streams binary: a text stream
// of the C run-time would turn each LF, also that of a CR LF, into CR LF.
bool write_bytes(std::string_view bytes, std::FILE* stream = stdout) {
  std::fflush(stream);
  const int mode = _setmode(_fileno(stream), _O_BINARY);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  const bool flushed = std::fflush(stream) == 0;
  if (mode != -1) _setmode(_fileno(stream), mode);
  return flushed && written;
}

// Text on Windows ends its lines with CR LF: each LF that does not follow a CR gets one,
// so a report reads as lines in every editor, in a file and in a pipe alike.
std::string with_crlf(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) out += '\r';
    out += utf8[i];
  }
  return out;
}

// Text a person reads, on stream: see write_console_text.
bool write_text(std::string_view text, std::FILE* stream) {
  const std::string lines = with_crlf(text);
  const std::string_view utf8 = lines;
  const HANDLE out = standard_handle(stream);
  if (is_console(out)) return write_wide(out, utf8);
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = GetACP();
  if (code_page == CP_UTF8) return write_bytes(utf8, stream);
  const std::wstring wide = utf8_to_utf16(utf8);
  if (wide.empty()) return write_bytes(utf8, stream);
  const int size = static_cast<int>(wide.size());
  // "?" for what the code page cannot hold, not a look-alike; some code pages take no flags.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, "?", nullptr);
  if (n <= 0) {
    flags = 0;
    n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, "?", nullptr);
  }
  if (n <= 0) return write_bytes(utf8, stream);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, bytes.data(), n, "?", nullptr);
  return write_bytes(bytes, stream);
}

}  // namespace

bool write_console(std::string_view utf8) {
  const HANDLE out = standard_handle(stdout);
  return is_console(out) ? write_wide(out, utf8) : write_bytes(utf8);
}

bool write_console_text(std::string_view utf8) { return write_text(utf8, stdout); }

bool write_error_text(std::string_view utf8) { return write_text(utf8, stderr); }

// Windows has no SIGPIPE: a write to a closed pipe fails.
void keep_running_when_output_closes() {}

}  // namespace penmap::platform
