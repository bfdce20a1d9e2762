/*
 * Turns code page 932 names into the UTF-8 paths that system calls take and splits or tidies such
 * paths as text; only is_folder and current_directory ask the system.
 */
#include "platform/posix/posix_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "errors/error.h"
#include "platform/cp932.h"
#include "platform/posix/posix_errors.h"

namespace penmap::platform {

std::optional<std::string> try_os_name(std::string_view name) {
  auto utf8 = cp932_to_utf8(name);
  // A NUL would silently cut the name short at the system call.
  if (!utf8 || utf8->find('\0') != std::string::npos) return std::nullopt;
  return utf8;
}

std::string os_name(std::string_view name) {
  auto utf8 = try_os_name(name);
  if (!utf8) throw Error(err::kBadFileName);
  return *std::move(utf8);
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A trailing slash counts as the last one: "a/b/" gives "a/b", not "a".
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string current_directory() {
  // Given a null buffer, getcwd allocates one itself, to be released with free.
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) throw error_of_errno(errno);
  return cwd.get();
}

std::string normalise(std::string_view absolute) {
  std::vector<std::string_view> parts;
  while (!absolute.empty()) {
    const std::size_t slash = absolute.find('/');
    const std::string_view part = absolute.substr(0, slash);
    // The last part may have no slash after it: npos + 1 would wrap to 0, remove nothing and loop
    // for good.
    absolute.remove_prefix(slash == std::string_view::npos ? absolute.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root ".." has nothing to take away, so "/../.." ends as "/".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string out;
  for (const auto part : parts) {
    out += '/';
    out += part;
  }
  return out;
}

}  // namespace penmap::platform
