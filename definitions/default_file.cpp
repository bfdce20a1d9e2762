/*
 * Joins the fixed lines from the messages with a last line built around def_file, then turns that
 * list into file bytes.
 */
#include "definitions/default_file.h"

#include <iterator>

#include "messages/definitions.h"

namespace penmap {

std::vector<std::string> default_definition_lines(std::string_view def_file) {
  std::vector<std::string> lines(std::begin(messages::kDefaultDefinition),
                                 std::end(messages::kDefaultDefinition));
  std::string last(messages::kLastLineHead);
  last += def_file;
  last += messages::kLastLineTail;
  lines.push_back(std::move(last));
  return lines;
}

std::string default_definition_bytes(std::string_view def_file) {
  std::string out;
  for (const std::string& line : default_definition_lines(def_file)) {
    out += line;
    out += "\r\n";
  }
  // Follows the last CR LF, so the end-of-file byte is not part of any line.
  out += '\x1a';
  return out;
}

}  // namespace penmap
