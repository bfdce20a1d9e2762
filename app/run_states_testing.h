// For the crash-state and fault tests: the runs whose file-service calls they take (a
// conversion, a first start, the choice of a definition file), and what every state such a
// run leaves must allow a user.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "testing/crash_states.h"
#include "testing/faulty_file_service.h"

namespace penmap {

struct Occasion {
  std::string name;
  platform::FolderFiles before;
  std::string scenario;
};

// A conversion, a first start, a choice of a definition file: each over a small drawing.
std::vector<Occasion> occasions();

struct Outcome {
  int status = -1;
  std::string transcript;
  platform::FolderFiles after;
  std::vector<platform::FileCall> log;
};

// Runs the program with scenario over files on the file-service fake; the call numbered
// fail (see FaultyFileService::fail_call) fails when it is given.
Outcome run_over(const platform::FolderFiles& files, const std::string& scenario,
                 std::optional<std::size_t> fail = std::nullopt);

// True when the run ended through the error report of number.
bool reported(const Outcome& outcome, int number);

// Checks that state, left by occasion cut short, holds a whole drawing, header and settings
// under some name (the drawing and the header as they were or converted, the settings old or
// new); that a run over it converts the whole drawing as a run over those files alone does,
// or stops with 64 and changes nothing; and that after the remedy for a 64 (the working
// copy renamed back over its file) a run converts. Returns how the second run ended.
int expect_recoverable(const Occasion& occasion, const platform::FolderFiles& state);

}  // namespace penmap
