// A conversion killed where no handler runs (SIGKILL or TerminateProcess: the task manager,
// the end of a session) at points spread over its whole run, and densely while a file of
// the run's own stands in the folder, each followed by a second run in the same folder.
// After every kill the drawing and the header are each whole under their own name, as they
// were or converted, and the settings name the direction of a converted drawing; the next
// press of the convert button ends with 0 and leaves the bytes and the folder listing of an
// uninterrupted run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_THREAD__)
// The thread-sanitizer build runs the program many times slower: a smaller drawing keeps the
// test short, the kill points still cover the whole run.
constexpr int kRecords = 200000 / 4;
#elif defined(_WIN32)
// Under Wine the start of a process takes most of a short run: a larger drawing puts more
// kill points into the conversion.
constexpr int kRecords = 200000 * 3;
#else
constexpr int kRecords = 200000;  // about 9 MB
#endif
// A header long enough for its phase to be hit too.
constexpr int kHeaderLines = kRecords * 3 / 4;
constexpr int kKillPoints = 40;
constexpr const char* kScenario = "select RADIO1\nclick BUTTON1\n";
// Kill points after each file of the run's own appears, that many microseconds later.
constexpr int kDenseDelaysUs[] = {0, 150, 400, 1000, 3000};

struct Fixture {
  Drawing drawing = make_drawing(kRecords);
  std::string header, header_converted;
  // The run changes the direction: the settings tell whether they were stored.
  std::string cfg = settings(sjis(kDefName), " 2 ");
  std::string cfg_converted = settings(sjis(kDefName), " 1 ");

  Fixture() {
    std::string rest;
    for (int i = 2; i <= kHeaderLines; ++i) rest += "header line " + std::to_string(i) + "\r\n";
    header = "h\r\n" + rest;
    header_converted = "hd\r\n" + rest + "\x1a";
  }
  void put(const Folder& dir) const { put_exchange(dir, drawing.as_read, header, cfg); }
};

// Where the killed run stood, told by the files it left.
std::string state_after_kill(const Folder& dir, const Fixture& f) {
  if (!new_file_of(dir, "kuv_temp.pt").empty()) return "drawing being written";
  if (!new_file_of(dir, "Penmap.cfg").empty()) return "settings being stored";
  if (!new_file_of(dir, "kuv_temp.txt").empty()) return "header being written";
  const bool drawing_done = dir.read("kuv_temp.pt") == f.drawing.converted;
  const bool header_done = dir.read("kuv_temp.txt") == f.header_converted;
  if (!drawing_done) return "before the conversion";
  return header_done ? "after the conversion" : "between drawing and header";
}

// Each exchange file is whole under its own name, and a converted drawing has its settings.
void expect_whole(const Folder& dir, const Fixture& f) {
  const std::string pt = dir.read("kuv_temp.pt");
  EXPECT_TRUE(pt == f.drawing.as_read || pt == f.drawing.converted)
      << "no whole drawing under its name: kuv_temp.pt " << pt.size() << " bytes";
  const std::string txt = dir.read("kuv_temp.txt");
  EXPECT_TRUE(txt == f.header || txt == f.header_converted)
      << "no whole header under its name: kuv_temp.txt " << txt.size() << " bytes";
  const std::string cfg = dir.read("Penmap.cfg");
  EXPECT_TRUE(cfg == f.cfg || cfg == f.cfg_converted) << cfg;
  if (pt == f.drawing.converted) {
    EXPECT_EQ(cfg, f.cfg_converted) << "a converted drawing without its settings";
  }
  EXPECT_FALSE(dir.exists("kuv_temp.pt1") || dir.exists("kuv_temp.tmp"));
}

void expect_converted(const Folder& dir, const Fixture& f) {
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), f.drawing.converted));
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.txt"), f.header_converted));
  EXPECT_EQ(dir.read("Penmap.cfg"), f.cfg_converted);
  EXPECT_EQ(dir.read(kDefName), default_definition());
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
}

// The second run after a kill: the user presses the convert button again, choosing the
// direction again only where the drawing is not converted yet (where it is, the form shows
// the direction it was converted in).
void second_run(const Folder& dir, const Fixture& f) {
  const bool converted = dir.read("kuv_temp.pt") == f.drawing.converted;
  const Run run = run_headless(dir, converted ? "click BUTTON1\n" : kScenario);
  EXPECT_EQ(run.status, 0) << run.err;
  expect_converted(dir, f);
}

// Kills a run of f in a fresh folder once when() holds, then checks the folder and runs
// again; counts where the killed run stood.
void kill_and_run_again(const Fixture& f, const std::function<bool(const Folder&)>& when,
                        std::chrono::microseconds delay, std::map<std::string, int>& states) {
  Folder dir;
  f.put(dir);
  RunOptions options;
  std::optional<Clock::time_point> seen;
  options.when = [&] {
    if (!seen && when(dir)) seen = Clock::now();
    return seen && Clock::now() >= *seen + delay;
  };
  options.then = [](int pid) { kill_program(pid); };
  options.console = false;
  const e2e::Run killed = run_headless(dir, kScenario, options);
  ASSERT_TRUE(killed.status == kKilledStatus || killed.status == 0)
      << killed.status << " " << killed.err;
  ++states[killed.status == 0 ? "ended before the kill" : state_after_kill(dir, f)];
  expect_whole(dir, f);
  second_run(dir, f);
}

TEST(Kill, SigkillAnywhereInTheRunNeverCostsTheDrawing) {
  const Fixture f;
  // An unkilled run tells how long a run takes on this build and machine, so that the kill
  // points cover the whole of it from the start of the process to its end.
  Clock::duration whole{};
  {
    Folder dir;
    f.put(dir);
    const auto start = Clock::now();
    const e2e::Run run = run_headless(dir, kScenario);
    whole = Clock::now() - start;
    ASSERT_EQ(run.status, 0) << run.err;
    expect_converted(dir, f);
  }

  std::map<std::string, int> states;
  int points = 0;
  for (int i = 0; i < kKillPoints; ++i, ++points) {
    const auto delay = whole * (2 * i + 1) / (2 * kKillPoints);
    SCOPED_TRACE(
        "kill point " + std::to_string(i) + ", " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
        " us after the start");
    const auto start = Clock::now();
    kill_and_run_again(
        f, [start, delay](const Folder&) { return Clock::now() >= start + delay; }, {}, states);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
  // Densely where a file of the run's own stands: its new drawing, its settings' new file,
  // its new header.
  for (const char* own : {"kuv_temp.pt", "Penmap.cfg", "kuv_temp.txt"}) {
    for (const int us : kDenseDelaysUs) {
      SCOPED_TRACE(std::string("kill ") + std::to_string(us) + " us after the new file of " + own +
                   " appears");
      kill_and_run_again(
          f, [own](const Folder& dir) { return !new_file_of(dir, own).empty(); },
          std::chrono::microseconds(us), states);
      ++points;
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }

  std::cout << points << " kill points over a run of "
            << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()
            << " ms; the killed run stood:";
  for (const auto& [state, n] : states) std::cout << " " << state << " " << n << ";";
  std::cout << "\nevery second run converted, with the folder of an uninterrupted run\n";
}

}  // namespace
}  // namespace penmap::e2e
