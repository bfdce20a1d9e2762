// The system's error codes as the tool's error numbers, for the Windows back end.
#pragma once

namespace penmap::platform {

// Maps a Windows system error code (GetLastError) to the tool's error number.
int error_from_win32(unsigned long code);

}  // namespace penmap::platform
