// The standard streams of the command-line programs.
#pragma once

namespace penmap::platform {

// Standard input, output and error carry bytes unchanged: no line-end translation, so the
// transcript is the same UTF-8 bytes on every system.
void use_binary_standard_streams();

}  // namespace penmap::platform
