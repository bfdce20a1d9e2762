// The names the POSIX file services hand to the system, and the paths they work out without
// asking it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace penmap::platform {

// The system's name (UTF-8) for a code page 932 name; none for bytes that are no code page
// 932 text or that hold a NUL, which would cut the name short at the system call.
std::optional<std::string> try_os_name(std::string_view name);
// The same; raises 55 (a file name that cannot be used) where there is none.
std::string os_name(std::string_view name);

// The folder that holds path: "." for a bare name, "/" for one at the root.
std::string folder_of(const std::string& path);
// True when path names a folder (links followed).
bool is_folder(const std::string& path);
// The process's current folder; raises the system's error.
std::string current_directory();
// Removes ".", ".." and empty parts of an absolute path without asking the file system.
std::string normalise(std::string_view absolute);

}  // namespace penmap::platform
