#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace penmap::platform {

void use_binary_standard_streams() {
  // The C run-time of Windows turns "\n" into CR LF on text streams.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace penmap::platform
