// penmap.exe: the desktop program on Windows, the form as a native window.
#include "app/program.h"
#include "platform/win32/win32_runtime.h"

int main() {
  auto files = penmap::platform::make_system_file_service();
  penmap::platform::Win32Runtime runtime;
  penmap::platform::Runtime::install_signal_handlers();
  return penmap::run_penmap(runtime, *files);
}
