/*
 * Looks for a regular file beside the running executable, whose path it reads from the
 * /proc/self/exe link.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/cp932.h"
#include "platform/program_file.h"

namespace penmap::platform {

std::optional<std::string> companion_program(std::string_view stem) {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  // readlink cuts a long path without telling, so a result that fills the buffer counts as a
  // failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) return std::nullopt;
  self.resize(static_cast<std::size_t>(n));
  const std::filesystem::path path = std::filesystem::path(self).parent_path() / stem;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return utf8_to_cp932(path.string());
}

}  // namespace penmap::platform
