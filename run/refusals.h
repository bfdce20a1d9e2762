// What the conversion refuses before it writes anything (its step 3), in the order the run
// meets them: read-only files, left-over working copies, another run in the folder, line
// ends that would lose data. The run stops at the first; a look tells them all.
#pragma once

#include <functional>
#include <memory>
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

// What is done with the new files beside name that dead runs left, once the run lock is
// taken: the run removes them (text::remove_dead_new_files); a look, which passes none,
// leaves them.
using NewFiles = std::function<void(platform::FileService& fs, std::string_view name)>;

// Raises 75 about name, of role, when its read-only mark keeps it from being replaced.
void refuse_read_only(platform::FileService& fs, std::string_view name, FileRole role);
// Takes the run lock of drawing's folder into lock (none where the folder gives no locks), or
// raises 64 about the other run that holds it.
void refuse_other_run(platform::FileService& fs, std::string_view drawing,
                      std::unique_ptr<platform::FolderLock>& lock);

// Each refusal in the run's order is handed to refused, as its error about its file: the run
// raises it, a look tells it and goes on. A look at a name that cannot be looked at is left
// to the step that opens it.
// With the run's exchange files, the run lock of the folder is taken (another run's, still
// held after the wait for it, is refused with 64) and handed to lock: the run keeps it to
// its end, a look lets it go.
void look_at_refusals(platform::FileService& fs, const Exchange& exchange,
                      const NewFiles& new_files, const std::function<void(const Error&)>& refused,
                      std::unique_ptr<platform::FolderLock>& lock);

}  // namespace penmap::run
