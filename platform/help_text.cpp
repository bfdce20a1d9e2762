#include "platform/help_text.h"

namespace penmap::platform {

std::vector<std::string_view> help_commands(std::string_view help) {
  std::vector<std::string_view> commands;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    std::string_view line = help.substr(0, end);
    help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(kCommandIndent)) continue;
    line.remove_prefix(kCommandIndent.size());
    // A line of blanks is no command.
    if (line.find_first_not_of(' ') != std::string_view::npos) commands.push_back(line);
  }
  return commands;
}

std::string copied_commands(std::string_view help, std::string_view line_end) {
  std::string out;
  for (const std::string_view command : help_commands(help)) {
    if (!out.empty()) out += line_end;
    out += command;
  }
  return out;
}

}  // namespace penmap::platform
