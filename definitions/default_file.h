// The default definition file that the start writes at every start, whatever it held:
// a commented example with the six default pairs.
#pragma once

#include <string>
#include <string_view>

namespace penmap {

// The file's bytes as the start writes them: the 19 lines, the last naming def_file, each
// with CR LF, then the end-of-file byte.
std::string default_definition_bytes(std::string_view def_file);

}  // namespace penmap
