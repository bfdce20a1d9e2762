// What penmap and penmap-headless are asked at their start before anything else runs: the
// version or the usage, told without touching a file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace penmap {

// The text a first argument --version, --help or -h asks for, in UTF-8, each line ended by
// '\n': "PROGRAM VERSION" for --version, the lines of help for the other two. nullopt for any
// other first argument, or none.
// REQUIRES: argv holds argc arguments, the program's name first, as main gets them.
std::optional<std::string> asked_text(int argc, const char* const* argv, std::string_view program,
                                      std::span<const std::string_view> help);

// "PROGRAM VERSION\n", the project's version.
std::string version_line(std::string_view program);

}  // namespace penmap
