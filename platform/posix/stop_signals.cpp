// SIGINT and SIGTERM end the program through its one end path.
#include <signal.h>

#include "platform/runtime.h"

namespace penmap::platform {
namespace {

extern "C" void on_stop_signal(int signal_number) { Runtime::request_stop(signal_number); }

}  // namespace

void Runtime::install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace penmap::platform
