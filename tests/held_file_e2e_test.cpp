// Windows: another program (a virus scanner, a search indexer, a backup client, the drawing
// program ending its export) holds one of the run's files with no sharing when the run
// reaches it. Held for a moment, the run waits for it and converts; held for good, the run
// ends soon with the error it gives without the waits, and leaves every file as that error
// does.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "platform/win32/other_program_testing.h"
#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

using platform::OtherProgram;
using std::chrono::duration;
using std::chrono::steady_clock;

void put_run_files(const Folder& dir) {
  put_exchange(dir, "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 3 6 7 9\r\n", kHeader,
               settings("mine.def", " 1 "));
  dir.write("mine.def", "7 4\r\n3 8\r\n");
  dir.write(kDefName, default_definition());
}

struct TimedRun {
  Run run;
  double seconds;
};

// Runs the conversion in dir; with hold, the file hold names is held with no sharing from
// before the start, and let go that long after it (never when hold_for is not set).
TimedRun convert(const Folder& dir, const std::string& hold,
                 std::optional<std::chrono::milliseconds> hold_for) {
  std::optional<OtherProgram> holder;
  if (!hold.empty()) {
    holder.emplace(wide(dir.full(hold)), GENERIC_READ, 0);
    EXPECT_EQ(holder->error(), 0u);
  }
  RunOptions options;
  options.when = [] { return true; };
  options.then = [&](int) {
    if (!hold_for) return;
    std::this_thread::sleep_for(*hold_for);
    holder.reset();
  };
  const auto start = steady_clock::now();
  Run run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
  return {std::move(run), duration<double>(steady_clock::now() - start).count()};
}

constexpr const char* kHeldFiles[] = {"kuv_temp.pt", "kuv_temp.txt", "Penmap.cfg", "mine.def"};

TEST(HeldFile, HeldForAMomentTheRunWaitsAndConverts) {
  Folder unhindered;
  put_run_files(unhindered);
  const TimedRun expected = convert(unhindered, "", std::nullopt);
  ASSERT_EQ(expected.run.status, 0) << expected.run.err;
  for (const char* name : kHeldFiles) {
    SCOPED_TRACE(name);
    Folder dir;
    put_run_files(dir);
    const TimedRun held = convert(dir, name, std::chrono::milliseconds{1000});
    EXPECT_EQ(held.run.status, 0) << held.run.err;
    EXPECT_EQ(held.run.events("error").size(), 0u);
    EXPECT_EQ(snapshot(dir), snapshot(unhindered));
    std::cout << name << " held 1 s: the run took " << held.seconds << " s (unhindered "
              << expected.seconds << " s)\n";
  }
}

TEST(HeldFile, HeldForGoodTheRunEndsWithItsErrorSoon) {
  struct Case {
    const char* name;
    int error;
    const char* where;
    bool drawing_converted;
  } cases[] = {
      {"kuv_temp.pt", 75, "MAINFORM [4行]", false},
      {"kuv_temp.txt", 75, "MAINFORM [10行]", true},
      {"Penmap.cfg", 75, "MAIN [3行]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    put_run_files(dir);
    auto expected = snapshot(dir);
    if (c.drawing_converted)
      expected["kuv_temp.pt"] = "/\t 1 2 3 4 5 7 6 7 4\r\n/\t 1 2 3 4 5 3 6 7 8\r\n\x1a";
    const TimedRun held = convert(dir, c.name, std::nullopt);
    expect_error_end(held.run, c.error, c.where);
    EXPECT_LT(held.seconds, 5.0);
    EXPECT_EQ(snapshot(dir), expected);
    std::cout << c.name << " held for good: error " << held.run.status << " after " << held.seconds
              << " s\n";
  }
}

}  // namespace
}  // namespace penmap::e2e
