// Every file-service call of a conversion, a first start and the choice of a definition
// file made to fail in turn, with the error a real system gives for that kind of call: the
// run ends through the error report, leaves the user's files whole, changes none it had not
// reached, and a run without the fault then converts.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "app/run_states_testing.h"
#include "definitions/file_names.h"

namespace penmap {
namespace {

using Kind = platform::FileCall::Kind;

// A call whose failure the program is built to go around: the definition file named in the
// settings that cannot be opened gives way to the default one; an exchange file that cannot
// be opened for the look at its line ends is left to the run's own steps; a settings file or
// a default definition file whose new file cannot be made beside it is written in place; a
// dead run's new file that cannot be removed is left to the next run; a settings file or a
// default definition file that cannot be read to see whether it holds the bytes to store
// already is written as ever.
bool gone_around(const std::vector<platform::FileCall>& log, std::size_t k) {
  const platform::FileCall& call = log[k];
  if (call.kind == Kind::kRemove && call.name.ends_with(".new")) return true;
  if (writes_in_place(call)) return true;
  if (call.kind != Kind::kOpen || call.open_kind != platform::OpenKind::kRead) return false;
  if (call.name == kSettingsFile) {
    // The start reads the settings file right after its open for append; any other read
    // is the look before a store.
    for (std::size_t i = k; i-- > 0;) {
      if (log[i].name != kSettingsFile) continue;
      return log[i].kind != Kind::kOpen || log[i].open_kind != platform::OpenKind::kReadWrite;
    }
    return true;
  }
  return !call.name.starts_with("kuv_temp") || call.name == "kuv_temp.pt" ||
         call.name == "kuv_temp.txt";
}

TEST(FaultSweep, EveryCallFailingInTurnEndsCleanly) {
  std::size_t swept = 0;
  for (const Occasion& occasion : occasions()) {
    const Outcome unhindered = run_over(occasion.before, occasion.scenario);
    ASSERT_EQ(unhindered.status, 0) << unhindered.transcript;
    std::size_t ended = 0, around = 0;
    for (std::size_t k = 0; k < unhindered.log.size(); ++k) {
      const Outcome run = run_over(occasion.before, occasion.scenario, k);
      ASSERT_GT(run.log.size(), k);
      const platform::FileCall& failed = run.log[k];
      SCOPED_TRACE(occasion.name + ": call " + std::to_string(k) + " of " +
                   std::to_string(unhindered.log.size()) + ", " +
                   platform::FaultyFileService::describe(failed));
      // No new file of the run's own stays, but one whose removal failed.
      for (const auto& [name, bytes] : run.after) {
        if (failed.kind == Kind::kRemove && failed.name == name) continue;
        if (occasion.before.contains(name)) continue;  // a dead run's, not reached
        EXPECT_EQ(name.find(".penmap-"), std::string::npos) << name << " left";
      }
      if (run.status == 0 && gone_around(run.log, k)) {
        // As a run over a folder without that definition file; or, where the choice was
        // stored before its load failed, as the unhindered run.
        platform::FolderFiles without = occasion.before;
        without.erase(failed.name);
        platform::FolderFiles expected = run_over(without, occasion.scenario).after;
        if (const auto it = occasion.before.find(failed.name); it != occasion.before.end()) {
          expected[failed.name] = it->second;
        }
        EXPECT_TRUE(run.after == expected || run.after == unhindered.after) << run.transcript;
        ++around;
        continue;
      }
      EXPECT_TRUE(reported(run, platform::FaultyFileService::error_for(failed.kind)))
          << run.transcript;
      ++ended;
      // The files the run had not reached are as they were; no new file stays.
      std::set<std::string> reached;
      for (std::size_t i = 0; i <= k; ++i) reached.insert({run.log[i].name, run.log[i].to});
      std::set<std::string> names;
      for (const auto& [name, bytes] : run.after) names.insert(name);
      for (const auto& [name, bytes] : occasion.before) names.insert(name);
      for (const std::string& name : names) {
        if (reached.contains(name)) continue;
        const auto before = occasion.before.find(name);
        const auto after = run.after.find(name);
        EXPECT_TRUE(before != occasion.before.end() && after != run.after.end() &&
                    before->second == after->second)
            << name << " changed before the run reached it";
      }
      expect_recoverable(occasion, run.after, &run.after);
      if (::testing::Test::HasFailure()) return;
    }
    std::cout << "fault sweep, " << occasion.name << ": " << unhindered.log.size()
              << " calls failed in turn (" << ended << " ended by the error report, " << around
              << " gone around)\n";
    swept += unhindered.log.size();
  }
  std::cout << "fault sweep: " << swept << " calls in all\n";
  ::testing::Test::RecordProperty("calls_swept", static_cast<int>(swept));
}

}  // namespace
}  // namespace penmap
