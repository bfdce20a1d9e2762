// Every state a power cut could leave during a conversion, a first start and the choice of
// a definition file, from the file-service calls of the real runs, under two models of what
// a file system keeps: each must leave the user's files whole and let the next run convert.
#include <gtest/gtest.h>

#include <iostream>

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
      const platform::CrashStates crash =
          platform::crash_states(occasion.before, run.log, model.persistence);
      std::size_t converted = 0, stopped = 0;
      for (const platform::FolderFiles& state : crash.states) {
        const int second = expect_recoverable(occasion, state);
        (second == 0 ? converted : stopped) += 1;
        if (::testing::Test::HasFailure()) {
          std::string listing;
          for (const auto& [name, bytes] : state) listing += "  " + name + ": " + bytes + "\n";
          FAIL() << "in the state\n" << listing;
        }
      }
      std::cout << "crash states " << model.name << ", " << occasion.name << ": "
                << crash.states.size() << " states at " << crash.crash_points << " moments ("
                << converted << " converted by the next run, " << stopped
                << " stopped with 64 first)\n";
      total += crash.states.size();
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
