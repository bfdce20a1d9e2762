// What each of the tool's error numbers means, in a user's words: said after the number by
// the error report's Help and by penmap-check.
#pragma once

#include <string_view>

namespace penmap {

// The meaning of number in code page 932; a general text for a number the tool never raises.
std::string_view error_meaning(int number);
// The same text in UTF-8.
std::string_view error_meaning_utf8(int number);

}  // namespace penmap
