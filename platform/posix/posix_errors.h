// The system's errno values as the tool's error numbers, for the POSIX back end.
#pragma once

namespace penmap::platform {

// What the call that failed was doing: an input/output error is a read fault (54) while
// reading, a write fault (67) otherwise, as the system's error table maps them on Windows.
enum class Transfer { kReading, kOther };

// Maps an errno value to the tool's error number.
int error_from_errno(int errno_value, Transfer transfer = Transfer::kOther);

}  // namespace penmap::platform
