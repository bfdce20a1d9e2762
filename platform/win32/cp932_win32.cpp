#include "platform/cp932.h"

#include <windows.h>

#include <climits>
#include <cstddef>

#include "platform/win32/wide.h"
#include "util/cp932_lead.h"

namespace penmap::platform {
namespace {

constexpr UINT kCodePage932 = 932;

// UTF-8 of UTF-16 text; nullopt for a lone surrogate.
std::optional<std::string> utf8_of(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX / 4) return std::nullopt;
  const int in = static_cast<int>(wide.size());
  std::string out(wide.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::optional<std::wstring> wide_of_cp932(std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > INT_MAX / 2) return std::nullopt;
  const int in = static_cast<int>(bytes.size());
  std::wstring out(bytes.size(), L'\0');
  const int n = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes.data(), in,
                                    out.data(), static_cast<int>(out.size()));
  if (n <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  // Windows gives the bytes that its code page leaves undefined (0x80, 0xA0, 0xFD to 0xFF)
  // characters of their own; they are no text of the code page, as on every other system.
  for (const wchar_t c : out) {
    if (c == 0x80 || (c >= 0xf8f0 && c <= 0xf8f3)) return std::nullopt;
  }
  return out;
}

std::optional<std::string> cp932_of_wide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX / 2) return std::nullopt;
  const int in = static_cast<int>(wide.size());
  std::string out(wide.size() * 2, '\0');
  BOOL defaulted = FALSE;
  const int n = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), in, out.data(),
                                    static_cast<int>(out.size()), nullptr, &defaulted);
  if (n <= 0 || defaulted) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  // Characters that only look alike would name a different file: the bytes must give back
  // the very same text.
  if (wide_of_cp932(out) != wide) return std::nullopt;
  return out;
}

std::optional<std::string> cp932_to_utf8(std::string_view bytes) {
  const auto wide = wide_of_cp932(bytes);
  if (!wide) return std::nullopt;
  return utf8_of(*wide);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  if (utf8.size() > INT_MAX) return std::nullopt;
  const int in = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, wide.data(),
                                    static_cast<int>(wide.size()));
  if (n <= 0) return std::nullopt;
  wide.resize(static_cast<std::size_t>(n));
  return cp932_of_wide(wide);
}

std::string cp932_to_display(std::string_view bytes) {
  if (auto whole = cp932_to_utf8(bytes)) return *std::move(whole);
  // Character by character: a byte that begins no character is shown in hex, and the next
  // byte is read on its own.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = util::is_cp932_lead(c) && i + 1 < bytes.size() ? 2 : 1;
    if (auto text = cp932_to_utf8(bytes.substr(i, n))) {
      out += *text;
      i += n;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
    ++i;
  }
  return out;
}

std::wstring utf8_to_utf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() >= 0x7fffffff) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string utf16_to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace penmap::platform
