#include "app/run_states_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"

namespace penmap {
namespace {

const std::string kCfg(kSettingsFile);
const std::string kDef(kDefaultDefFile);
const std::string kDrawing = "kuv_temp.pt";
const std::string kHeader = "kuv_temp.txt";
const std::string kDrawingCopy = "kuv_temp.pt1";
const std::string kHeaderCopy = "kuv_temp.tmp";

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
  static std::map<std::string, Outcome> runs;
  auto it = runs.find(occasion.name);
  if (it == runs.end())
    it = runs.emplace(occasion.name, run_over(occasion.before, occasion.scenario)).first;
  return it->second;
}

std::optional<std::string> file(const platform::FolderFiles& files, const std::string& name) {
  const auto it = files.find(name);
  return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool held(const platform::FolderFiles& files, const std::optional<std::string>& bytes) {
  return bytes && std::any_of(files.begin(), files.end(),
                              [&](const auto& entry) { return entry.second == *bytes; });
}

// The settings file may hold what it held before, what the run stores, or, where there was
// none, nothing a start reads as settings.
bool settings_old_or_new(const Occasion& occasion, const platform::FolderFiles& state) {
  const auto now = file(state, kCfg);
  const auto before = file(occasion.before, kCfg);
  if (now == before || now == file(unhindered(occasion).after, kCfg)) return true;
  return !before && (!now || *now == "" || *now == "\x1a");
}

// A conversion over the whole files of state, alone in a clean folder: what it leaves.
Outcome clean_conversion(const platform::FolderFiles& state) {
  platform::FolderFiles clean = exchange_files();
  clean[kDrawing] = state.at(kDrawing);
  clean[kHeader] = state.at(kHeader);
  if (const auto cfg = file(state, kCfg)) clean[kCfg] = *cfg;
  return run_over(clean, "click BUTTON1\n");
}

// The files a second run may change and still have changed nothing: those every start
// writes (the default definition file, the settings file where it holds none) and new files
// of the settings left over.
platform::FolderFiles without_start_files(platform::FolderFiles files) {
  std::erase_if(files, [](const auto& entry) {
    return entry.first == kDef || entry.first.starts_with(kCfg);
  });
  return files;
}

// The run over state converted: it holds what a conversion over the whole files alone gives.
void expect_converted(const Occasion& occasion, const platform::FolderFiles& state,
                      const Outcome& run) {
  const Outcome& first = unhindered(occasion);
  const auto drawing = file(state, kDrawing);
  EXPECT_TRUE(drawing == file(occasion.before, kDrawing) || drawing == file(first.after, kDrawing))
      << "a run converted a drawing that is not whole";
  const Outcome clean = clean_conversion(state);
  ASSERT_EQ(clean.status, 0) << clean.transcript;
  EXPECT_EQ(run.after, clean.after);
}

}  // namespace

std::vector<Occasion> occasions() {
  platform::FolderFiles with_settings = exchange_files();
  with_settings[kCfg] = "mine.def\r\n2\r\n\x1a";
  with_settings[kDef] = "stale\r\n";
  return {
      {"conversion", with_settings, "click BUTTON1\n"},
      {"first start", exchange_files(), "close\n"},
      {"choice of a definition file", with_settings, "click BUTTON2\nchoose other.def\nclose\n"},
  };
}

Outcome run_over(const platform::FolderFiles& files, const std::string& scenario,
                 std::optional<std::size_t> fail) {
  platform::MemoryFileService memory;
  for (const auto& [name, bytes] : files) memory.set_bytes(name, bytes);
  platform::FaultyFileService fs(memory);
  if (fail) fs.fail_call(*fail);
  std::ostringstream transcript;
  Outcome out;
  {
    platform::HeadlessRuntime rt(platform::parse_scenario(scenario), transcript, fs);
    out.status = run_penmap(rt, fs);
  }
  out.transcript = transcript.str();
  out.after = memory.all_bytes();
  out.log = fs.log();
  return out;
}

bool reported(const Outcome& outcome, int number) {
  const std::string event = "{\"event\":\"error\",\"number\":" + std::to_string(number) + ",";
  return outcome.status == number && outcome.transcript.find(event) != std::string::npos;
}

int expect_recoverable(const Occasion& occasion, const platform::FolderFiles& state) {
  const Outcome& first = unhindered(occasion);
  EXPECT_TRUE(held(state, file(occasion.before, kDrawing)) ||
              held(state, file(first.after, kDrawing)))
      << "no whole drawing";
  EXPECT_TRUE(held(state, file(occasion.before, kHeader)) ||
              held(state, file(first.after, kHeader)))
      << "no whole header";
  EXPECT_TRUE(settings_old_or_new(occasion, state))
      << "settings neither old nor new: " << file(state, kCfg).value_or("<none>");
  if (!state.contains(kDrawing) && !state.contains(kDrawingCopy)) return -1;

  const Outcome second = run_over(state, "click BUTTON1\n");
  if (second.status == 0) {
    expect_converted(occasion, state, second);
    return 0;
  }
  EXPECT_EQ(second.status, 64) << second.transcript;
  if (second.status != 64) return second.status;
  EXPECT_EQ(without_start_files(second.after), without_start_files(state));
  // The remedy: the working copy, the whole file as it was, renamed back over its file.
  platform::FolderFiles remedied = second.after;
  for (const auto& [copy, name] :
       {std::pair{kDrawingCopy, kDrawing}, std::pair{kHeaderCopy, kHeader}}) {
    if (const auto bytes = file(remedied, copy)) {
      remedied[name] = *bytes;
      remedied.erase(copy);
    }
  }
  const Outcome third = run_over(remedied, "click BUTTON1\n");
  EXPECT_EQ(third.status, 0) << third.transcript;
  if (third.status == 0) expect_converted(occasion, remedied, third);
  return 64;
}

}  // namespace penmap
