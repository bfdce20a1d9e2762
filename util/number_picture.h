// The number picture the overview prints its rows through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::util {

// Formats integers through a picture such as "  ### --### ": each run of '#' is a field
// with the number right-aligned in it; a number that does not fit is written whole after
// a "%"; every other byte is copied. Values beyond the fields are ignored; when the values
// run out, the output ends before the next field.
std::string format_using(std::string_view picture, const std::vector<int>& values);

}  // namespace penmap::util
