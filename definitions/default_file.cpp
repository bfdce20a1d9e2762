#include "definitions/default_file.h"

#include "messages/definitions.h"

namespace penmap {

std::string default_definition_bytes(std::string_view def_file) {
  std::string out;
  for (std::string_view line : messages::kDefaultDefinition) {
    out += line;
    out += "\r\n";
  }
  out += messages::kLastLineHead;
  out += def_file;
  out += messages::kLastLineTail;
  out += "\r\n\x1a";
  return out;
}

}  // namespace penmap
