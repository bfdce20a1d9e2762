// The new files the program writes beside a file it rewrites, so that the file is at every
// moment whole under its name: the old one, or the whole new one moved over it in one step.
// Their names are ones no user gives a file; a new file is held by its writer while it lives,
// which is how a live run's is told from what a dead run left.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors/error_subject.h"
#include "platform/file_service.h"
#include "text/text_file.h"

namespace penmap::text {

// A name for a new file beside name, unique to this run and to the call:
// name + ".penmap-" + 16 hexadecimal digits + ".new".
std::string new_file_name(std::string_view name);
// True when candidate is a name new_file_name(name) gives.
bool is_new_file_name(std::string_view name, std::string_view candidate);

// Removes the new files of name that dead runs left: plain files under such names that no
// live process holds. Folders, links, every other name, and files of a folder that cannot
// tell whether they are held are left alone. Returns the name of one that a live process
// holds (left as it is), or an empty string.
std::string remove_dead_new_files(platform::FileService& fs, std::string_view name);

// One new file beside a file it takes the place of: made, written, finished, then
// committed. Until it is committed its destructor closes it and removes it, whatever ended
// its writing: a file under its own name is never changed but by the move of a whole file.
// Every error it raises is about the subject it was made with.
// REQUIRES: files outlives it. Not for concurrent use.
class NewFile {
 public:
  // What a folder that takes no new file (75 at the creation) gives.
  enum class Refusal {
    kRaise,   // its error
    kReport,  // a NewFile that is not made(): nothing was made
  };
  // Makes the new file beside target and opens it for writing; when target is a file, the
  // new one takes its access rights.
  NewFile(TextFiles& files, std::string_view target, ErrorSubject subject,
          Refusal refusal = Refusal::kRaise);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // False only for a creation refused under Refusal::kReport; no other call is made then.
  bool made() const { return writer_.has_value(); }
  const std::string& name() const { return name_; }
  // REQUIRES: made, not finished.
  Writer& writer() { return *writer_; }
  // Closes it to disk (its 0x1A written and flushed) and holds it, so that no other run
  // takes it for a dead run's file until it is moved.
  void finish();
  // Moves it over its target in one step, then puts the folder on disk. With read_version,
  // only while the target still bears that version (fs.version when it was read): a target
  // gone is 63, one deleted, replaced or written meanwhile 75, both about the target as
  // FileRole::kChanged, and the target is left as it stands. moved, when given, is called
  // right after the move, before the folder's flush.
  // REQUIRES: finished, not committed.
  void commit(std::string_view read_version = {}, const std::function<void()>& moved = {});

 private:
  // Closes and removes the new file.
  void discard();

  TextFiles& files_;
  std::string target_;
  ErrorSubject subject_;
  std::string name_;
  std::optional<Writer> writer_;
  std::unique_ptr<platform::File> held_;
  bool committed_ = false;
};

}  // namespace penmap::text
