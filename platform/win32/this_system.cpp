/*
 * Names the system this build runs on, which is Windows.
 */
#include "platform/system.h"

namespace penmap::platform {

System this_system() { return System::kWindows; }

}  // namespace penmap::platform
