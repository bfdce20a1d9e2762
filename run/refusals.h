// What the conversion refuses before it writes anything (its step 3), in the order the run
// meets them: read-only files, left-over working copies, a live run in the folder, line ends
// that would lose data. The run stops at the first; a look tells them all.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "definitions/file_names.h"
#include "errors/error.h"
#include "platform/file_service.h"
#include "platform/system.h"

namespace penmap::run {

// The exchange files a conversion works on: the run's own drawing with its header and
// working copies beside it, or, for a look, a drawing of another name, which has neither.
struct Exchange {
  std::string drawing{kDrawingFile};
  bool the_runs = true;
};

// True when name is the run's own drawing: kuv_temp.pt of the working folder, by name or by
// its full path (on Windows compared without regard to case). Another name of the same file
// (a hard link) is not.
bool is_the_runs_drawing(platform::FileService& fs, std::string_view name, platform::System system);

// The name of a new file beside name that a live run holds, or an empty string. The run's
// act also removes the new files that dead runs left (text::remove_dead_new_files); a look
// removes nothing (text::held_new_file).
using NewFiles = std::function<std::string(platform::FileService& fs, std::string_view name)>;

// Raises 75 about name, of role, when its read-only mark keeps it from being replaced.
void refuse_read_only(platform::FileService& fs, std::string_view name, FileRole role);
// Raises 64 about the new file beside name that a live run holds, as new_files tells it.
void refuse_live_run(platform::FileService& fs, std::string_view name, const NewFiles& new_files);

// Each refusal in the run's order is handed to refused, as its error about its file: the run
// raises it, a look tells it and goes on. A look at a name that cannot be looked at is left
// to the step that opens it.
void look_at_refusals(platform::FileService& fs, const Exchange& exchange,
                      const NewFiles& new_files, const std::function<void(const Error&)>& refused);

}  // namespace penmap::run
