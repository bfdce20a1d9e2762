#include "platform/console.h"

#include <cstdio>

namespace penmap::platform {

// POSIX streams carry bytes unchanged already.
void use_binary_standard_streams() {}

void write_console(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

}  // namespace penmap::platform
