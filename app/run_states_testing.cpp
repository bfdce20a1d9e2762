/*
 * Runs the whole program over an in-memory folder and judges what a run cut short leaves there. An
 * occasion pairs starting files with a scenario; run_over loads the files into a fresh memory
 * service, and run_through plays the scenario through a fault service and gathers status,
 * transcript, files and call log. expect_recoverable then compares a state with the occasion's own
 * unhindered run, and starts the program a second time over that state to see that it still
 * converts.
 */
#include "app/run_states_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"

namespace penmap {
namespace {

const std::string kCfg(kSettingsFile);
const std::string kDef(kDefaultDefFile);
const std::string kDrawing(kDrawingFile);
const std::string kHeader(kHeaderFile);

// Neither a settings file nor a default definition file is among these, so a run over them alone
// is a first start.
platform::FolderFiles exchange_files() {
  return {
      {kDrawing, "/ 1 2 3 4 5 7 6 7 0\r\n/ 1 2 3 4 5 3 6 7 0\r\nT 1 2 text\r\n"},
      {kHeader, "h\r\nscale 1/100\r\n"},
      {"mine.def", "7 3\r\n3 9\r\n"},
      {"/mem/other.def", "7 5\r\n3 4\r\n"},
  };
}

// What the unhindered run of an occasion leaves.
const Outcome& unhindered(const Occasion& occasion) {
  // Kept by name for the life of the process, so two occasions of one name would share the first
  // one's outcome. Later insertions into a std::map leave the returned references valid.
  static std::map<std::string, Outcome> runs;
  auto it = runs.find(occasion.name);
  if (it == runs.end())
    it = runs.emplace(occasion.name, run_over(occasion.before, occasion.scenario)).first;
  return it->second;
}

// A missing file gives nullopt, an empty one an empty string, so comparing two results also tells
// absent from empty.
std::optional<std::string> file(const platform::FolderFiles& files, const std::string& name) {
  const auto it = files.find(name);
  return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// The settings file may hold what it held before, what the run stores, or, where there was
// none, nothing a start reads as settings.
bool settings_old_or_new(const Occasion& occasion, const platform::FolderFiles& state) {
  const auto now = file(state, kCfg);
  const auto before = file(occasion.before, kCfg);
  if (now == before || now == file(unhindered(occasion).after, kCfg)) return true;
  // With no settings before, a file made but still empty passes, and so does one holding only the
  // end-of-file byte.
  return !before && (!now || *now == "" || *now == "\x1a");
}

// A conversion over the files of state without what runs cut short left: what it leaves.
Outcome clean_conversion(const platform::FolderFiles& state) {
  platform::FolderFiles clean = state;
  std::erase_if(
      clean, [](const auto& entry) { return entry.first.find(".penmap-") != std::string::npos; });
  return run_over(clean, "click BUTTON1\n");
}

// The run over state converted: it holds what a conversion over the whole files alone gives.
void expect_converted(const platform::FolderFiles& state, const Outcome& run) {
  const Outcome clean = clean_conversion(state);
  // A failed ASSERT leaves only this function; expect_recoverable goes on with its remaining
  // checks.
  ASSERT_EQ(clean.status, 0) << clean.transcript;
  EXPECT_EQ(run.after, clean.after);
  for (const auto& [name, bytes] : run.after) {
    EXPECT_EQ(name.find(".penmap-"), std::string::npos) << name << " left by the second run";
  }
}

}  // namespace

std::string without_unique_part(const std::string& text) {
  static const std::regex kUnique(R"(\.penmap-[0-9a-f]{16}\.new)");
  return std::regex_replace(text, kUnique, ".penmap-*.new");
}

std::vector<std::string> whole_write_calls(const std::string& name) {
  const std::string made = name + ".penmap-*.new";
  // The new file is synced before the replace, so its name never leads to bytes not yet on disk;
  // the folder is synced last to make the move itself durable.
  return {"open " + made + " write-new", "copy-permissions " + name + " " + made, "sync " + made,
          "replace " + made + " " + name, "sync-folder " + name};
}

std::vector<Occasion> occasions() {
  platform::FolderFiles with_settings = exchange_files();
  // The number is typed without the spaces a store puts around it (" 2 "), so these bytes differ
  // from the stored ones and a conversion writes the file even when no setting changes.
  with_settings[kCfg] = "mine.def\r\n2\r\n\x1a";
  with_settings[kDef] = "stale\r\n";
  // A dead run's new files, which go, and a user's definition file of a name like the
  // settings' new file, which stays and is the one in effect; the direction changes.
  platform::FolderFiles left_over = with_settings;
  left_over["kuv_temp.pt.penmap-0123456789abcdef.new"] = "/ 1 2";
  left_over[kCfg + ".penmap-0123456789abcdef.new"] = "half";
  left_over[kCfg + ".new"] = "7 6\r\n3 8\r\n";
  left_over[kCfg] = kCfg + ".new\r\n2\r\n\x1a";
  return {
      {"conversion", with_settings, "click BUTTON1\n"},
      {"conversion over a dead run's files, the direction changed", left_over,
       "select RADIO1\nclick BUTTON1\n"},
      {"first start", exchange_files(), "close\n"},
      {"choice of a definition file", with_settings, "click BUTTON2\nchoose other.def\nclose\n"},
  };
}

Outcome run_through(platform::MemoryFileService& memory, const std::string& scenario,
                    const std::function<void(platform::FaultyFileService&)>& set_up) {
  platform::FaultyFileService fs(memory);
  set_up(fs);
  std::ostringstream transcript;
  Outcome out;
  {
    platform::HeadlessRuntime rt(platform::parse_scenario(scenario), transcript, fs);
    out.status = run_penmap(rt, fs);
  }
  out.transcript = transcript.str();
  // Read from the memory itself, not through the fault service, so this look at the files neither
  // enters the log nor meets a fault.
  out.after = memory.all_bytes();
  out.log = fs.log();
  return out;
}

Outcome run_over(const platform::FolderFiles& files, const std::string& scenario,
                 std::optional<std::size_t> fail) {
  platform::MemoryFileService memory;
  for (const auto& [name, bytes] : files) memory.set_bytes(name, bytes);
  return run_through(memory, scenario, [&](platform::FaultyFileService& fs) {
    // Tests whether a number was given, not its value: 0 is a call number too.
    if (fail) fs.fail_call(*fail);
  });
}

// The kuv_temp prefix shuts out the new files of the drawing and header, whose refusal is no
// in-place write.
bool writes_in_place(const platform::FileCall& call) {
  return call.error != 0 && call.kind == platform::FileCall::Kind::kOpen &&
         call.open_kind == platform::OpenKind::kWriteNew && !call.name.starts_with("kuv_temp") &&
         call.name.find(".penmap-") != std::string::npos;
}

bool reported(const Outcome& outcome, int number) {
  // The closing comma ends the number: looking for 7 does not match "number":75.
  const std::string event = "{\"event\":\"error\",\"number\":" + std::to_string(number) + ",";
  return outcome.status == number && outcome.transcript.find(event) != std::string::npos;
}

int expect_recoverable(const Occasion& occasion, const platform::FolderFiles& state,
                       const platform::FolderFiles* ended) {
  const Outcome& first = unhindered(occasion);
  const auto as_ended = [&](const std::string& name) {
    return ended != nullptr && file(state, name) == file(*ended, name);
  };
  for (const std::string& name : {kDrawing, kHeader, kDef}) {
    const auto now = file(state, name);
    // Each file is judged by itself, so a state with the new drawing beside the old header passes.
    // A file absent on both sides counts as equal.
    EXPECT_TRUE(now == file(occasion.before, name) || now == file(first.after, name) ||
                as_ended(name))
        << name << " is neither as it was nor as the run writes it under its own name";
  }
  EXPECT_TRUE(settings_old_or_new(occasion, state) || as_ended(kCfg))
      << "settings neither old nor new: " << file(state, kCfg).value_or("<none>");
  EXPECT_FALSE(state.contains(std::string(kDrawingCopy)) ||
               state.contains(std::string(kHeaderCopy)))
      << "a working copy";

  // No direction is selected here, so the second run takes it from whatever settings the state
  // holds.
  const Outcome second = run_over(state, "click BUTTON1\n");
  EXPECT_EQ(second.status, 0) << second.transcript;
  if (second.status != 0) return second.status;
  expect_converted(state, second);
  // A drawing converted already is left as the run converted it: the settings name the
  // direction and the table it was converted with.
  if (file(state, kDrawing) == file(first.after, kDrawing) &&
      file(occasion.before, kDrawing) != file(first.after, kDrawing)) {
    // expect_converted cannot see this: its clean run starts from the same drawing, so both would
    // convert it twice and still agree.
    EXPECT_EQ(file(second.after, kDrawing), file(first.after, kDrawing)) << "converted twice";
  }
  // This is the second run's status alone; failed expectations above are recorded by the test
  // framework and do not change it.
  return 0;
}

}  // namespace penmap
