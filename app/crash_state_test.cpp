// Every state a power cut could leave during a conversion, a first start and the choice of
// a definition file, from the file-service calls of the real runs, under two models of what
// a file system keeps: each must leave the user's files whole and let the next run convert.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <vector>

#include "app/run_states_testing.h"

namespace penmap {
namespace {

TEST(CrashStates, EveryStateAPowerCutLeavesIsRecoverable) {
  struct Model {
    const char* name;
    platform::FolderPersistence persistence;
  } models[] = {
      {"(a) folder operations kept in order", platform::FolderPersistence::kInOrder},
      {"(b) any folder operation since the folder's sync lost",
       platform::FolderPersistence::kAnySubset},
  };
  for (const Model& model : models) {
    std::size_t total = 0;
    for (const Occasion& occasion : occasions()) {
      SCOPED_TRACE(std::string(model.name) + ", " + occasion.name);
      const Outcome run = run_over(occasion.before, occasion.scenario);
      ASSERT_EQ(run.status, 0) << run.transcript;
      // The states of the whole run, and those of each run that a failing call stops (the
      // fault sweep's), whose cleanup is held to the same rule.
      struct Logged {
        std::vector<platform::FileCall> log;
        platform::FolderFiles ended;
      };
      std::vector<Logged> logs{{run.log, run.after}};
      for (std::size_t k = 0; k < run.log.size(); ++k) {
        Outcome failed = run_over(occasion.before, occasion.scenario, k);
        if (!writes_in_place(failed.log[k])) logs.push_back({failed.log, failed.after});
      }
      std::map<platform::FolderFiles, const platform::FolderFiles*> states;  // to how a run ends
      std::size_t moments = 0;
      for (const Logged& logged : logs) {
        const platform::CrashStates crash =
            platform::crash_states(occasion.before, logged.log, model.persistence);
        for (const auto& state : crash.states) states.emplace(state, &logged.ended);
        moments += crash.crash_points;
      }
      std::size_t converted = 0;
      for (const auto& [state, ended] : states) {
        converted += expect_recoverable(occasion, state, ended) == 0 ? 1 : 0;
        if (::testing::Test::HasFailure()) {
          std::string listing;
          for (const auto& [name, bytes] : state) {
            listing += "  ";
            listing += name;
            listing += ": ";
            listing += bytes;
            listing += "\n";
          }
          FAIL() << "in the state\n" << listing;
        }
      }
      std::cout << "crash states " << model.name << ", " << occasion.name << ": " << states.size()
                << " states at " << moments << " moments of " << logs.size() << " runs ("
                << converted << " converted by the next run)\n";
      total += states.size();
    }
    std::cout << "crash states " << model.name << ": " << total << " in all\n";
    ::testing::Test::RecordProperty(model.persistence == platform::FolderPersistence::kInOrder
                                        ? "crash_states_a"
                                        : "crash_states_b",
                                    static_cast<int>(total));
  }
}

}  // namespace
}  // namespace penmap
