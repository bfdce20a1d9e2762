// Ctrl+C, Ctrl+Break and the closing of the console end the program through its one end
// path, as SIGINT and SIGTERM do on POSIX, with the same exit statuses (130, 143).
#include <windows.h>

#include <csignal>

#include "platform/runtime.h"

namespace penmap::platform {
namespace {

extern "C" void on_stop_signal(int signal_number) { Runtime::request_stop(signal_number); }

// Runs on a thread of its own that Windows starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Runtime::request_stop(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Runtime::request_stop(SIGTERM);
      // Windows kills the process as soon as this returns. The main thread goes through the
      // end path (files closed, a cut-short run's new files removed) and then ends the
      // process, this thread with it.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void Runtime::install_signal_handlers() {
  // raise() of the C run-time, too.
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
  // Ctrl+C is taken even when whoever started the program turned it off for it (a new
  // console process group starts with Ctrl+C ignored).
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace penmap::platform
