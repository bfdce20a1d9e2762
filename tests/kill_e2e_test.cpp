// A conversion killed where no handler runs (SIGKILL or TerminateProcess: the task manager,
// the end of a session)
// at points spread over its whole run, each followed by a second run in the same folder.
// After every kill the drawing and the header are each whole under their own name or as the
// working copy; the second run converts everything or stops with 64 where a working copy is
// in the way, changing nothing; and the user's remedy (the working copy renamed back) works.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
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

struct Fixture {
  Drawing drawing = make_drawing(kRecords);
  std::string header, header_converted;
  std::string cfg = settings(sjis(kDefName), " 1 ");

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
  if (dir.exists("kuv_temp.pt1")) return "drawing being converted";
  if (dir.exists("kuv_temp.tmp")) return "header being converted";
  const bool drawing_done = dir.read("kuv_temp.pt") == f.drawing.converted;
  const bool header_done = dir.read("kuv_temp.txt") == f.header_converted;
  if (!drawing_done) return "before the conversion";
  return header_done ? "after the conversion" : "between drawing and header";
}

void expect_whole(const Folder& dir, const Fixture& f) {
  const std::string pt = dir.read("kuv_temp.pt");
  EXPECT_TRUE(pt == f.drawing.as_read || pt == f.drawing.converted ||
              dir.read("kuv_temp.pt1") == f.drawing.as_read)
      << "no whole drawing: kuv_temp.pt " << pt.size() << " bytes, kuv_temp.pt1 "
      << size_of(dir, "kuv_temp.pt1") << " bytes";
  const std::string txt = dir.read("kuv_temp.txt");
  EXPECT_TRUE(txt == f.header || txt == f.header_converted || dir.read("kuv_temp.tmp") == f.header)
      << "no whole header: kuv_temp.txt " << txt.size() << " bytes, kuv_temp.tmp "
      << size_of(dir, "kuv_temp.tmp") << " bytes";
}

void expect_converted(const Folder& dir, const Fixture& f) {
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), f.drawing.converted));
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.txt"), f.header_converted));
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
}

// The second run after a kill; returns what it did.
std::string second_run(const Folder& dir, const Fixture& f) {
  auto before = snapshot(dir);
  const Run run = run_headless(dir, kScenario);
  if (run.status == 0) {
    expect_converted(dir, f);
    return "converted";
  }
  const bool header = before.contains("kuv_temp.tmp");
  const char* where = header ? "MAINFORM [9行]" : "MAINFORM [3行]";
  expect_error_end(run, 64, where);
  // The definition file is written at every start (a kill may have cut it short); the
  // drawing of a run stopped at step 9 was converted already and is converted again.
  before[kDefName] = default_definition();
  EXPECT_EQ(snapshot(dir), before);

  // The user renames the working copy back, and the next run converts everything.
  const std::string copy = header ? "kuv_temp.tmp" : "kuv_temp.pt1";
  fs::rename(fs::path(dir.path()) / copy,
             fs::path(dir.path()) / (header ? "kuv_temp.txt" : "kuv_temp.pt"));
  const Run remedy = run_headless(dir, kScenario);
  EXPECT_EQ(remedy.status, 0) << remedy.err;
  expect_converted(dir, f);
  return std::string("64 at ") + where;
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

  std::map<std::string, int> states, seconds;
  for (int i = 0; i < kKillPoints; ++i) {
    const auto delay = whole * (2 * i + 1) / (2 * kKillPoints);
    SCOPED_TRACE(
        "kill point " + std::to_string(i) + ", " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
        " us after the start");
    Folder dir;
    f.put(dir);
    RunOptions options;
    const auto due = Clock::now() + delay;
    options.when = [due] { return Clock::now() >= due; };
    options.then = [](int pid) { kill_program(pid); };
    options.console = false;
    const e2e::Run killed = run_headless(dir, kScenario, options);
    ASSERT_TRUE(killed.status == kKilledStatus || killed.status == 0)
        << killed.status << " " << killed.err;
    const std::string state =
        killed.status == 0 ? "ended before the kill" : state_after_kill(dir, f);
    ++states[state];
    expect_whole(dir, f);
    ++seconds[second_run(dir, f)];
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }

  std::cout << kKillPoints << " kill points over a run of "
            << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()
            << " ms; the killed run stood:";
  for (const auto& [state, n] : states) std::cout << " " << state << " " << n << ";";
  std::cout << "\nthe second run:";
  for (const auto& [what, n] : seconds) std::cout << " " << what << " " << n << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace penmap::e2e
