// SIGINT and SIGTERM end the program through its one end path.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/runtime.h"

namespace penmap::platform {
namespace {

// How long a stop signal waits for the program to end at its next statement before it ends
// the process itself.
constexpr suseconds_t kStopGraceMicroseconds = 900'000;

extern "C" void on_stop_grace_over(int) { ::_exit(128 + Runtime::stop_signal()); }

// The program ends at its next statement or event wait, through its end path. Should it be
// held in a system call that does not come back (a pipe nobody reads, a hung disk), the
// process ends anyway when the grace is over, as if killed: the files are then as a kill
// leaves them, which a later run copes with.
extern "C" void on_stop_signal(int signal_number) {
  if (Runtime::stop_signal() != 0) return;  // the first signal's grace stands
  Runtime::request_stop(signal_number);
  itimerval grace{};
  grace.it_value.tv_usec = kStopGraceMicroseconds;
  ::setitimer(ITIMER_REAL, &grace, nullptr);
}

}  // namespace

void Runtime::install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction grace_over {};
  grace_over.sa_handler = on_stop_grace_over;
  sigemptyset(&grace_over.sa_mask);
  sigaction(SIGALRM, &grace_over, nullptr);
}

}  // namespace penmap::platform
