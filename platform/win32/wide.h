// Code page 932 names and the UTF-16 of the Windows wide functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace penmap::platform {

// The UTF-16 of code page 932 bytes; nullopt when they are not valid code page 932.
std::optional<std::wstring> wide_of_cp932(std::string_view bytes);
// The code page 932 bytes of UTF-16 text; nullopt when it cannot be written in code page
// 932 exactly.
std::optional<std::string> cp932_of_wide(std::wstring_view wide);
// The UTF-16 of UTF-8 text, and back (a sequence that does not decode becomes U+FFFD).
std::wstring utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::wstring_view utf16);

}  // namespace penmap::platform
