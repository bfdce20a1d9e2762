// Errors and the program end travel as exceptions through every layer.
#pragma once

#include <exception>
#include <string>

// The tool's error numbers by what they mean, err::kFileNotFound and the others, with
// err::kEveryNumber: made from messages/errors.txt, which gives each number once with its words.
#include "messages/errors.h"

namespace penmap {

// A numbered run-time error of the tool (5 = invalid call, 6 = overflow, 63 = file not
// found, ...). The number is also the exit status after the error report.
class Error : public std::exception {
 public:
  explicit Error(int number) : number_(number), what_("error " + std::to_string(number)) {}
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int number_;
  std::string what_;
};

// Thrown by the run-time to end the program: unwinds every handler to the one place that
// closes all files and leaves with the exit status.
struct ProgramEnd {
  int code = 0;
  bool window_closed = false;  // the user closed the form: the handler running was cut short
};

}  // namespace penmap
