// The error report's Help as its text sets it out: lines ended by CR LF, each command on a
// line of its own after kCommandIndent, which it runs as pasted without; every other line
// is prose. The Help's window shows the text whole and copies its commands from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::platform {

// What sets a command's line apart from the prose: four blanks before the command.
inline constexpr std::string_view kCommandIndent = "    ";

// The commands of help, in its order, each without its indent and line end. help is code
// page 932 (no blank is part of a double-byte character) or UTF-8.
std::vector<std::string_view> help_commands(std::string_view help);

// The command the copy button copies: the first of help, the one its steps give first (those
// after it are other ways, or steps for later, which the user selects to copy). It has no
// line end, so that a paste runs nothing before the user presses Enter. Empty when help gives
// none.
std::string_view copied_command(std::string_view help);

}  // namespace penmap::platform
