// The file services of a POSIX system. The service itself is private to
// posix_file_service.cpp and reached through make_system_file_service(); this header holds
// what its tests check beside it.
#pragma once

namespace penmap::platform {

// Maps an errno value to the tool's error number.
int error_from_errno(int errno_value);

}  // namespace penmap::platform
