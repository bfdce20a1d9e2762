// The running program's companions, so that what the program tells the user names them by a
// path that runs as pasted from any folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace penmap::platform {

// The full path of the program stem (".exe" added on Windows) in the folder of the running
// program's own file, in code page 932; nullopt when no such file is there, or the system
// does not tell the path, or code page 932 cannot hold it.
std::optional<std::string> companion_program(std::string_view stem);

}  // namespace penmap::platform
