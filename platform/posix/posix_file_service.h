// The file services of a POSIX system. The service itself is private to
// posix_file_service.cpp and reached through make_system_file_service(); this header holds
// what its tests check beside it.
#pragma once

namespace penmap::platform {

// What the call that failed was doing: an input/output error is a read fault (54) while
// reading, a write fault (67) otherwise, as the system's error table maps them on Windows.
enum class Transfer { kReading, kOther };

// Maps an errno value to the tool's error number.
int error_from_errno(int errno_value, Transfer transfer = Transfer::kOther);

}  // namespace penmap::platform
