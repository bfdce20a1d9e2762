/*
 * Answers Linux as the running system, fixed at build time.
 */
#include "platform/system.h"

namespace penmap::platform {

System this_system() { return System::kLinux; }

}  // namespace penmap::platform
