#include "platform/console.h"

#include <cstdio>

#include "platform/cp932.h"

namespace penmap::platform {

// POSIX streams carry bytes unchanged already.
void use_binary_standard_streams() {}

void write_console(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

std::vector<std::optional<std::string>> program_arguments(int argc, char** argv) {
  std::vector<std::optional<std::string>> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8_to_cp932(argv[i]));
  return arguments;
}

}  // namespace penmap::platform
