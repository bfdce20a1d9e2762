// The default definition file that every start leaves holding these bytes, whatever it held
// (written anew unless it holds them already): a commented example with the six default
// pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap {

// The file's 19 lines, without their line ends; the last names def_file.
std::vector<std::string> default_definition_lines(std::string_view def_file);

// The file's bytes as the start writes them: each line with CR LF, then the end-of-file
// byte.
std::string default_definition_bytes(std::string_view def_file);

}  // namespace penmap
