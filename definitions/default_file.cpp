#include "definitions/default_file.h"

namespace penmap {

std::string default_definition_bytes(std::string_view def_file) {
  std::string out;
  for (std::string_view line : kDefaultDefinition) {
    out += line;
    out += "\r\n";
  }
  out += kLastLineHead;
  out += def_file;
  out += kLastLineTail;
  out += "\r\n\x1a";
  return out;
}

}  // namespace penmap
