// Errors and the program end travel as exceptions through every layer.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "errors/error_subject.h"

// The tool's error numbers by what they mean, err::kFileNotFound and the others, with
// err::kEveryNumber: made from messages/errors.txt, which gives each number once with its words.
#include "messages/errors.h"

namespace penmap {

// A numbered run-time error of the tool (5 = invalid call, 6 = overflow, 63 = file not
// found, ...) and what it is about. The number is also the exit status after the error
// report.
class Error : public std::exception {
 public:
  explicit Error(int number) : number_(number), what_("error " + std::to_string(number)) {}
  Error(int number, ErrorSubject subject) : Error(number) { about(std::move(subject)); }
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return what_.c_str(); }

  // What the error is about; role kNone until a layer that knows tells it.
  const ErrorSubject& subject() const noexcept { return subject_; }
  bool has_subject() const noexcept { return subject_.role != FileRole::kNone; }
  // The first layer that knows the file tells it; the layers above keep what it told. The
  // system's cause, told before any file, stays with it.
  void about(ErrorSubject subject) {
    if (has_subject()) return;
    if (subject.cause == SystemCause::kNone) {
      subject.cause = subject_.cause;
      subject.owner = std::move(subject_.owner);
    }
    subject_ = std::move(subject);
  }
  // The system's cause, told by the layer that made the call, before any file is known.
  Error& because(SystemCause cause, std::string owner = {}) {
    subject_.cause = cause;
    subject_.owner = std::move(owner);
    return *this;
  }

 private:
  int number_;
  std::string what_;
  ErrorSubject subject_;
};

// Runs body; an error it raises about no file yet is about subject.
template <typename Body>
decltype(auto) about(const ErrorSubject& subject, Body&& body) {
  try {
    return body();
  } catch (Error& e) {
    e.about(subject);
    throw;
  }
}

// Thrown by the run-time to end the program: unwinds every handler to the one place that
// closes all files and leaves with the exit status.
struct ProgramEnd {
  int code = 0;
  bool window_closed = false;  // the user closed the form: the handler running was cut short
};

}  // namespace penmap
