#include "run/refusals.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "run/line_end_refusal.h"

namespace penmap::run {
namespace {

// A full path as the system compares it.
std::string compared(std::string path, platform::System system) {
  if (system == platform::System::kWindows) {
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  return path;
}

}  // namespace

// Windows deletes and replaces no read-only file: one would stop the run only after the
// whole conversion, at its replace. It is refused before anything is written; the Help
// tells how to clear the mark.
void refuse_read_only(platform::FileService& fs, std::string_view name, FileRole role) {
  ErrorSubject subject = subject_of(role, name);
  about(subject, [&] {
    if (fs.is_read_only(name)) {
      subject.read_only = true;
      throw Error(err::kAccessDenied, subject);
    }
  });
}

namespace {

// A working copy is never made by this program; one in the folder is what a killed run of
// an earlier version left (maybe the only whole copy of the file), or not ours. It is never
// touched: the run stops before it changes anything. A link of that name counts, whatever
// it points to.
void refuse_working_copy(platform::FileService& fs, std::string_view copy, std::string_view name) {
  about(subject_of(FileRole::kWorkingCopy, copy, name), [&] {
    if (fs.exists(copy)) throw Error(err::kFileExists);
  });
}

}  // namespace

// Another conversion in this folder, which holds its run lock, stops this run before it
// changes anything. Only a live Penmap holds it: it is the mark of a live run, where a new
// file that cannot be removed may be a dead run's that another program holds (a scanner, a
// backup). A folder that gives no locks is worked in without one.
void refuse_other_run(platform::FileService& fs, std::string_view drawing,
                      std::unique_ptr<platform::FolderLock>& lock) {
  about(subject_of(FileRole::kOtherRun, drawing), [&] {
    lock = fs.lock_folder_of(drawing);
    if (!lock) throw Error(err::kFileExists);
  });
}

bool is_the_runs_drawing(platform::FileService& fs, std::string_view name,
                         platform::System system) {
  if (name == kDrawingFile) return true;
  try {
    const std::optional<std::string> path = fs.full_path(name);
    const std::optional<std::string> runs = fs.full_path(kDrawingFile);
    return path && runs && compared(*path, system) == compared(*runs, system);
  } catch (const Error&) {
    return false;
  }
}

void look_at_refusals(platform::FileService& fs, const Exchange& exchange,
                      const NewFiles& new_files, const std::function<void(const Error&)>& refused,
                      std::unique_ptr<platform::FolderLock>& lock) {
  const auto look = [&](auto&& body) {
    try {
      body();
    } catch (const Error& e) {
      refused(e);
    }
  };
  const std::string_view drawing = exchange.drawing;
  const std::pair<std::string_view, std::string_view> files[] = {{drawing, kDrawingCopy},
                                                                 {kHeaderFile, kHeaderCopy}};
  const std::size_t count = exchange.the_runs ? 2 : 1;
  for (std::size_t i = 0; i < count; ++i) {
    look([&] {
      refuse_read_only(fs, files[i].first, i == 0 ? FileRole::kDrawing : FileRole::kHeader);
    });
  }
  if (exchange.the_runs) {
    for (const auto& file : files) {
      look([&] { refuse_working_copy(fs, file.second, file.first); });
    }
    look([&] { refuse_other_run(fs, drawing, lock); });
    // With the run lock taken, or where the folder gives none, no new file of these is a
    // live run's that this run could tell: those that cannot be removed are left.
    if (new_files && lock) {
      for (const auto& file : files) new_files(fs, file.first);
    }
  }
  look([&] { refuse_lost_drawing_ends(fs, drawing); });
  if (exchange.the_runs) look([&] { refuse_lost_header_ends(fs); });
}

}  // namespace penmap::run
