// Which system the program was built for, stated by the system's own part of the platform
// (posix/ or win32/): the error report's Help tells that system's steps.
#pragma once

namespace penmap::platform {

enum class System { kLinux, kWindows };

System this_system();

}  // namespace penmap::platform
