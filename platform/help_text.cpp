/*
 * Picks the commands out of an error report's Help; the views it returns point into the text
 * passed in, which has to outlive them.
 */
#include "platform/help_text.h"

namespace penmap::platform {

std::vector<std::string_view> help_commands(std::string_view help) {
  std::vector<std::string_view> commands;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    std::string_view line = help.substr(0, end);
    // A last line without LF gives npos: substr has then taken all that is left, and removing
    // help.size() ends the loop.
    help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(kCommandIndent)) continue;
    line.remove_prefix(kCommandIndent.size());
    // A line of blanks is no command.
    if (line.find_first_not_of(' ') != std::string_view::npos) commands.push_back(line);
  }
  return commands;
}

std::string_view copied_command(std::string_view help) {
  const std::vector<std::string_view> commands = help_commands(help);
  return commands.empty() ? std::string_view{} : commands.front();
}

}  // namespace penmap::platform
