// The system's error codes as the tool's error numbers, for the Windows back end.
#pragma once

#include "errors/error.h"

namespace penmap::platform {

// Maps a Windows system error code (GetLastError) to the tool's error number.
int error_from_win32(unsigned long code);

// The error of a failed call: its number as error_from_win32 gives it, and a fault of the
// disk or the network as its cause where the code tells one.
Error error_of_win32(unsigned long code);

}  // namespace penmap::platform
