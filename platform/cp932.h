// Code page 932 (Shift-JIS) conversion, for display and for file names at the OS boundary.
// The program itself never decodes its texts. Every function may be called from any thread
// at any time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace penmap::platform {

// UTF-8 text of the code page 932 bytes; nullopt when they are not valid code page 932.
std::optional<std::string> cp932_to_utf8(std::string_view bytes);
// Code page 932 bytes of UTF-8 text; nullopt when it cannot be written in code page 932.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);
// For display: like cp932_to_utf8, but a byte that does not decode becomes "\xNN".
std::string cp932_to_display(std::string_view bytes);

}  // namespace penmap::platform
