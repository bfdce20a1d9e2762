// Other programs at work in the folder while a conversion runs, on the file-service fake: the
// run is paused before each of its file calls while another program replaces, rewrites or
// deletes an exchange file, or a second conversion runs to its end; and a folder that gives
// no locks. No drawing or header is ever left converted in part, lost or made again, and the
// settings never name a direction the drawing was not converted in.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/run_states_testing.h"
#include "definitions/file_names.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/crash_states.h"
#include "testing/faulty_file_service.h"

namespace penmap {
namespace {

using platform::FolderFiles;
using platform::MemoryFileService;

const std::string kDrawing(kDrawingFile);
const std::string kHeader(kHeaderFile);
const std::string kCfg(kSettingsFile);

FolderFiles folder() {
  return {
      {kDrawing, "/ 1 2 3 4 5 7 6 7 0\r\n/ 1 2 3 4 5 3 6 7 0\r\nT 1 2 text\r\n"},
      {kHeader, "h\r\nscale 1/100\r\n"},
      {"mine.def", "7 3\r\n3 9\r\n"},
      {kCfg, "mine.def\r\n1\r\n\x1a"},
  };
}

using Moment = platform::FaultyFileService::Moment;

// A run of scenario over memory, through a fault service of its own; at its call numbered
// pause (when given), act runs.
Outcome run_on(MemoryFileService& memory, const std::string& scenario,
               std::optional<std::size_t> pause = std::nullopt, std::function<void()> act = {},
               bool no_locks = false, Moment moment = Moment::kBefore) {
  return run_through(memory, scenario, [&](platform::FaultyFileService& fs) {
    if (pause) fs.at_call(*pause, moment, std::move(act));
    if (no_locks) fs.give_no_locks();
  });
}

std::optional<std::string> file(const FolderFiles& files, const std::string& name) {
  const auto it = files.find(name);
  return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool has_new_file(const FolderFiles& files) {
  for (const auto& [name, bytes] : files) {
    if (name.find(".penmap-") != std::string::npos) return true;
  }
  return false;
}

// What another program does to one exchange file, and what the file then holds.
struct Act {
  std::string what;
  std::string file;
  std::function<void(MemoryFileService&)> act;
  std::optional<std::string> result;
};

std::vector<Act> acts() {
  std::vector<Act> out;
  for (const std::string& name : {kDrawing, kHeader}) {
    const std::string old = *file(folder(), name);
    const std::string longer = old + "/ 1 2 3 4 5 7 6 7 0\r\n";
    std::string same_size = old;
    same_size[same_size.size() - 3] = 'X';
    out.push_back({.what = "a new export renamed over " + name,
                   .file = name,
                   .act =
                       [=](MemoryFileService& m) {
                         m.set_bytes("export.tmp", longer);
                         m.replace("export.tmp", name);
                       },
                   .result = longer});
    // Emptied and written again in place, the same file, as a program rewrites its file.
    const auto in_place = [=](const std::string& bytes) {
      return [=](MemoryFileService& m) {
        if (m.is_file(name))
          m.open(name, platform::OpenKind::kWriteTruncate)->write_at(0, bytes.data(), bytes.size());
      };
    };
    out.push_back({.what = name + " rewritten in place, one record longer",
                   .file = name,
                   .act = in_place(longer),
                   .result = longer});
    out.push_back({.what = name + " rewritten in place, the same size",
                   .file = name,
                   .act = in_place(same_size),
                   .result = same_size});
    out.push_back({.what = name + " deleted",
                   .file = name,
                   .act =
                       [=](MemoryFileService& m) {
                         if (m.is_file(name)) m.remove(name);
                       },
                   .result = std::nullopt});
  }
  return out;
}

// Paused before and after each of its file calls (but right before its moves over the
// exchange files), the run meets
// another program that acts on one exchange file: that file ends as the other program left
// it, or as the run converts all of it; the other one as it was or as the run converts it.
TEST(OtherPrograms, AFileChangedAtAnyCallIsNeverConvertedInPartOrLost) {
  const std::string scenario = "click BUTTON1\n";
  const Outcome unhindered = run_over(folder(), scenario);
  ASSERT_EQ(unhindered.status, 0) << unhindered.transcript;
  std::vector<std::string> calls;
  {
    MemoryFileService memory;
    for (const auto& [name, bytes] : folder()) memory.set_bytes(name, bytes);
    platform::FaultyFileService fs(memory);
    std::ostringstream transcript;
    platform::HeadlessRuntime rt(platform::parse_scenario(scenario), transcript, fs);
    ASSERT_EQ(run_penmap(rt, fs), 0);
    for (const platform::FileCall& c : fs.log())
      calls.push_back(platform::FaultyFileService::describe(c));
  }
  std::size_t points = 0, stopped = 0;
  for (const Act& a : acts()) {
    FolderFiles changed = folder();
    if (a.result)
      changed[a.file] = *a.result;
    else
      changed.erase(a.file);
    const std::optional<std::string> converted =
        a.result ? file(run_over(changed, scenario).after, a.file) : std::nullopt;
    const std::string other = a.file == kDrawing ? kHeader : kDrawing;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      for (const Moment moment : {Moment::kBefore, Moment::kAfter}) {
        // Between the look just before a move and the move, the other program wins or loses.
        const bool move = calls[k].starts_with("replace ") && calls[k].ends_with(" " + a.file);
        if (move && moment == Moment::kBefore) continue;
        SCOPED_TRACE(a.what + (moment == Moment::kBefore ? " before" : " after") + " call " +
                     std::to_string(k) + ", " + calls[k]);
        MemoryFileService memory;
        for (const auto& [name, bytes] : folder()) memory.set_bytes(name, bytes);
        const Outcome run = run_on(
            memory, scenario, k, [&] { a.act(memory); }, false, moment);
        ++points;
        stopped += run.status != 0 ? 1 : 0;
        const auto now = file(run.after, a.file);
        EXPECT_TRUE(now == a.result || (converted && now == converted))
            << a.file << ": " << now.value_or("<none>") << "\n"
            << run.transcript;
        const auto other_now = file(run.after, other);
        EXPECT_TRUE(other_now == file(folder(), other) ||
                    other_now == file(unhindered.after, other))
            << other << ": " << other_now.value_or("<none>");
        EXPECT_FALSE(has_new_file(run.after));
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  std::cout << "other programs: " << points << " pause points, " << stopped
            << " runs stopped by what another program did, none bad\n";
}

// A second conversion, in the other direction, runs to its end while the first is paused
// before one of its calls: the two never cross, and the settings name the direction the
// drawing was last converted in.
TEST(OtherPrograms, TwoConversionsInTwoDirectionsNeverCross) {
  const std::string first = "select RADIO1\nclick BUTTON1\n";
  const std::string second = "select RADIO2\nclick BUTTON1\n";
  const Outcome one = run_over(folder(), first);
  const Outcome two = run_over(folder(), second);
  const Outcome one_then_two = run_over(one.after, second);
  const Outcome two_then_one = run_over(two.after, first);
  ASSERT_EQ(one.status, 0) << one.transcript;
  ASSERT_NE(file(one.after, kDrawing), file(two.after, kDrawing));
  std::size_t points = 0, refused = 0;
  for (std::size_t k = 0; k < one.log.size(); ++k) {
    SCOPED_TRACE("the second run before call " + std::to_string(k));
    MemoryFileService memory;
    for (const auto& [name, bytes] : folder()) memory.set_bytes(name, bytes);
    std::optional<Outcome> other;
    const Outcome run = run_on(memory, first, k, [&] { other = run_on(memory, second); });
    ASSERT_TRUE(other);
    ++points;
    if (other->status == 64) ++refused;
    const auto drawing = file(run.after, kDrawing);
    const auto cfg = file(run.after, kCfg);
    if (drawing == file(one.after, kDrawing) || drawing == file(two_then_one.after, kDrawing)) {
      EXPECT_EQ(cfg, file(one.after, kCfg));
    } else if (drawing == file(two.after, kDrawing) ||
               drawing == file(one_then_two.after, kDrawing)) {
      EXPECT_EQ(cfg, file(two.after, kCfg));
    } else {
      ADD_FAILURE() << "a drawing no conversion gives: " << drawing.value_or("<none>");
    }
    EXPECT_FALSE(has_new_file(run.after));
    if (::testing::Test::HasFailure()) return;
  }
  std::cout << "two conversions: " << points << " pause points, the second refused at " << refused
            << ", none bad\n";
}

// A folder that gives no locks: start after start converts, and leaves no file of its own; a
// new file of a run whose hold cannot be told is left alone, neither removed nor taken as a
// live run's.
TEST(OtherPrograms, AFolderWithoutLocksIsWorkedInWithoutThem) {
  MemoryFileService memory;
  for (const auto& [name, bytes] : folder()) memory.set_bytes(name, bytes);
  const std::string unknown = kDrawing + ".penmap-0123456789abcdef.new";
  memory.set_bytes(unknown, "half");
  for (const std::string scenario :
       {"select RADIO1\nclick BUTTON1\n", "select RADIO2\nclick BUTTON1\n", "click BUTTON1\n"}) {
    SCOPED_TRACE(scenario);
    const Outcome run = run_on(memory, scenario, std::nullopt, {}, true);
    EXPECT_EQ(run.status, 0) << run.transcript;
    FolderFiles left = run.after;
    EXPECT_EQ(left.erase(unknown), 1u);
    EXPECT_FALSE(has_new_file(left));
  }
}

}  // namespace
}  // namespace penmap
