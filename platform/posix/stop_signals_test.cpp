// The stop signals on POSIX: a program that waits in the system still ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/runtime.h"

namespace penmap::platform {
namespace {

// A program held in a system call that never returns (here a read of a pipe nobody writes
// to, which the handler restarts) still ends on a stop signal, with its status.
TEST(StopSignals, EndAProgramThatWaitsInTheSystem) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    int never[2];
    ASSERT_EQ(::pipe(never), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Runtime::install_signal_handlers();
      ::raise(signal_number);
      char byte;
      (void)::read(never[0], &byte, 1);
      ::_exit(0);
    }
    // Not a time limit: only so that a failure ends the test instead of hanging it.
    int wstatus = 0;
    for (int i = 0; i < 3000 && ::waitpid(pid, &wstatus, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (::waitpid(pid, &wstatus, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      ADD_FAILURE() << "the program did not end";
    }
    ::close(never[0]);
    ::close(never[1]);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 128 + signal_number);
  }
}

}  // namespace
}  // namespace penmap::platform
