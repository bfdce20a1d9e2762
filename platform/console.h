// Text for the user on the console, as UTF-8. On POSIX it goes to standard output as it
// is; a Windows back end writes it to a console as UTF-16 and to a redirected output as
// UTF-8, so that it reads right whatever the console's code page.
#pragma once

#include <string_view>

namespace penmap::platform {

// Writes utf8 to standard output and flushes it.
void write_console(std::string_view utf8);

}  // namespace penmap::platform
