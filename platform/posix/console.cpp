#include "platform/console.h"

namespace penmap::platform {

// POSIX streams carry bytes unchanged already.
void use_binary_standard_streams() {}

}  // namespace penmap::platform
