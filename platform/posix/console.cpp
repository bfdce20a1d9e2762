/*
 * Writes text to the standard streams as it comes, reporting failure by return value, and turns
 * arguments into code page 932.
 */
#include "platform/console.h"

#include <csignal>
#include <cstdio>

#include "platform/cp932.h"

namespace penmap::platform {

// POSIX streams carry bytes unchanged already.
void use_binary_standard_streams() {}

bool write_console(std::string_view utf8) {
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size();
  // fflush stands first so that it runs even after a short write.
  return std::fflush(stdout) == 0 && written;
}

bool write_console_text(std::string_view utf8) { return write_console(utf8); }

bool write_error_text(std::string_view utf8) {
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stderr) == utf8.size();
  return std::fflush(stderr) == 0 && written;
}

// Writing to a closed pipe then fails with EPIPE instead of ending the process.
void keep_running_when_output_closes() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<std::optional<std::string>> program_arguments(int argc, char** argv) {
  std::vector<std::optional<std::string>> arguments;
  // An unconvertible argument stays as nullopt, keeping its position.
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8_to_cp932(argv[i]));
  return arguments;
}

}  // namespace penmap::platform
