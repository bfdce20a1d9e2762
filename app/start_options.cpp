/*
 * Answers a version or usage request from the first argument alone, returning the reply as a
 * string for the caller to show.
 */
#include "app/start_options.h"

#include "messages/version.h"

namespace penmap {

std::string version_line(std::string_view program) {
  std::string text(program);
  text += ' ';
  text += messages::kVersion;
  text += '\n';
  return text;
}

std::optional<std::string> asked_text(int argc, const char* const* argv, std::string_view program,
                                      std::span<const std::string_view> help) {
  // With argc 0 or 1 there is no argument to view, so this comes before argv[1] is read.
  if (argc < 2) return std::nullopt;
  const std::string_view first = argv[1];
  if (first == "--version") return version_line(program);
  if (first != "--help" && first != "-h") return std::nullopt;
  std::string text;
  for (std::string_view line : help) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace penmap
