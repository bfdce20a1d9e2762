// penmap: the desktop program, the form in a window on the screen.
#include "app/program.h"
#include "platform/qt/qt_runtime.h"

int main(int argc, char** argv) {
  penmap::platform::QtApplication app(argc, argv);
  auto files = penmap::platform::make_system_file_service();
  penmap::platform::QtRuntime runtime;
  penmap::platform::Runtime::install_signal_handlers();
  return penmap::run_penmap(runtime, *files);
}
