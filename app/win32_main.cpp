// penmap.exe: the desktop program on Windows, the form as a native window. It has no console:
// --version and --help are shown in a message box before anything else runs.
#include "app/program.h"
#include "app/start_options.h"
#include "messages/command_line.h"
#include "platform/win32/win32_runtime.h"

int main(int argc, char** argv) {
  if (const std::optional<std::string> text =
          penmap::asked_text(argc, argv, "penmap", penmap::messages::kPenmapHelpUtf8)) {
    penmap::platform::show_text_box("penmap", *text);
    return 0;
  }
  auto files = penmap::platform::make_system_file_service();
  penmap::platform::Win32Runtime runtime;
  penmap::platform::Runtime::install_signal_handlers();
  return penmap::run_penmap(runtime, *files);
}
