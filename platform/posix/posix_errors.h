// The system's errno values as the tool's error numbers, for the POSIX back end.
#pragma once

#include <string_view>

#include "errors/error.h"

namespace penmap::platform {

// What the call that failed was doing: an input/output error is a read fault (54) while
// reading, a write fault (67) otherwise, as the system's error table maps them on Windows.
enum class Transfer { kReading, kOther };

// Maps an errno value to the tool's error number.
int error_from_errno(int errno_value, Transfer transfer = Transfer::kOther);

// What a failed call worked on, for the cause its error tells.
struct FailedCall {
  Transfer transfer = Transfer::kOther;
  std::string_view path = {};  // the system's name of the file it worked on; empty for none
  std::string_view also = {};  // a second file (the name a move replaces is path)
  bool creates = false;        // it makes path when path is missing
};

// The error of a failed call: its number as error_from_errno gives it, and the system's
// cause where the Help's advice depends on it: an input/output error is the device's fault;
// a refusal on a file of another user (not the program's own) names that user; a refusal
// with EPERM to make a file that is missing is the folder's (immutable or append-only).
Error error_of_errno(int errno_value, const FailedCall& call = {});

}  // namespace penmap::platform
