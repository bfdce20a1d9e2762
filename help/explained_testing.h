// For the Help's tests: which error numbers the Help has advice of its own for.
#pragma once

#include <string>
#include <vector>

#include "errors/error.h"
#include "help/error_help.h"

namespace penmap::help {

// What the Help tells to do for number, about the drawing: its last line.
inline std::string advice_of(int number) {
  const std::string help =
      error_help("MAINFORM", 4, number, subject_of(FileRole::kDrawing, "kuv_temp.pt"), {});
  return help.substr(help.rfind("\r\n") + 2);
}

// The numbers of the tool the Help has advice of its own for, ascending: the read-mes'
// tables of errors explain each of them.
inline std::vector<int> explained_numbers() {
  const std::string general = advice_of(1234);  // a number the tool never raises
  std::vector<int> own;
  for (const int number : err::kEveryNumber) {
    if (advice_of(number) != general) own.push_back(number);
  }
  return own;
}

}  // namespace penmap::help
