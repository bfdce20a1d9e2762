// penmap: the desktop program, the form in a window on the screen. --version and --help are
// printed before Qt starts, so they need no display.
#include "app/program.h"
#include "app/start_options.h"
#include "messages/command_line.h"
#include "platform/console.h"
#include "platform/qt/qt_runtime.h"

int main(int argc, char** argv) {
  if (const std::optional<std::string> text =
          penmap::asked_text(argc, argv, "penmap", penmap::messages::kPenmapHelpUtf8)) {
    return penmap::platform::write_console_text(*text) ? 0 : 2;
  }
  penmap::platform::QtApplication app(argc, argv);
  auto files = penmap::platform::make_system_file_service();
  penmap::platform::QtRuntime runtime;
  penmap::platform::Runtime::install_signal_handlers();
  return penmap::run_penmap(runtime, *files);
}
