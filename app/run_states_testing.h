// For the crash-state and fault tests: the runs whose file-service calls they take (a
// conversion, a first start, the choice of a definition file), and what every state such a
// run leaves must allow a user.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_file_service.h"
#include "testing/crash_states.h"
#include "testing/faulty_file_service.h"

namespace penmap {

// text with the unique part of every new file of a run's own written as "*":
// "kuv_temp.pt.penmap-*.new".
std::string without_unique_part(const std::string& text);

// The calls that write name as a whole, as FaultyFileService::calls() gives them with the
// unique part written as "*": its new file made, given name's rights, put on disk, moved
// over name, and the folder put on disk.
std::vector<std::string> whole_write_calls(const std::string& name);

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

// Runs the program with scenario over memory through a fault service of its own, which
// set_up readies first (the calls to fail, another program's acts, no locks).
Outcome run_through(platform::MemoryFileService& memory, const std::string& scenario,
                    const std::function<void(platform::FaultyFileService&)>& set_up);

// Runs the program with scenario over files on the file-service fake; the call numbered
// fail (see FaultyFileService::fail_call) fails when it is given.
Outcome run_over(const platform::FolderFiles& files, const std::string& scenario,
                 std::optional<std::size_t> fail = std::nullopt);

// True when call is a new file of the settings or of the default definition file that
// could not be made: the file is written in place then, which only a plain file in a folder
// that takes new files is spared.
bool writes_in_place(const platform::FileCall& call);

// True when the run ended through the error report of number.
bool reported(const Outcome& outcome, int number);

// Checks that state, left by occasion cut short, holds the drawing, the header and the
// default definition file whole under their own names (as they were or as the run writes
// them), the settings old or new, and no working copy; and that a run over it ends with 0
// and leaves what a conversion over those files alone leaves, no file of a run's own among
// them, and a converted drawing as it was converted. Returns how the second run ended.
// ended: what the run cut short leaves when it ends by itself (a run with a failing call),
// when that is not what the occasion's unhindered run leaves.
int expect_recoverable(const Occasion& occasion, const platform::FolderFiles& state,
                       const platform::FolderFiles* ended = nullptr);

}  // namespace penmap
