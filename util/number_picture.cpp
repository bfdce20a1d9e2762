/*
 * Walks the picture once from left to right, using up one value for each run of '#'.
 */
#include "util/number_picture.h"

namespace penmap::util {

std::string format_using(std::string_view picture, const std::vector<int>& values) {
  std::string out;
  std::size_t next_value = 0;
  std::size_t i = 0;
  while (i < picture.size()) {
    if (picture[i] != '#') {
      out += picture[i++];
      continue;
    }
    std::size_t width = 0;
    while (i + width < picture.size() && picture[i + width] == '#') ++width;
    i += width;
    if (next_value >= values.size()) break;
    const std::string number = std::to_string(values[next_value++]);
    // The minus sign takes a place too: -99 fits "###", while -100 comes out as "%-100" and widens
    // the row.
    if (number.size() > width) {
      out += '%';
    } else {
      out.append(width - number.size(), ' ');
    }
    out += number;
  }
  return out;
}

}  // namespace penmap::util
