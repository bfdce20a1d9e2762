// For tests: a file service that hands every call on to another one, keeps a log of the
// calls, and makes chosen calls fail as a real system would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace penmap::platform {

// One call as the log keeps it.
struct FileCall {
  enum class Kind { kOpen, kWrite, kSync, kRemove, kReplace, kCopyPermissions, kSyncFolder };
  Kind kind = Kind::kOpen;
  std::string name;  // the file; for a replace or copy the first name
  std::string to;    // the second name of a replace or copy
  OpenKind open_kind = OpenKind::kRead;
  bool created = false;  // an open that made the file: nothing bore its name before
  std::size_t file = 0;  // a write or sync: the index in the log of the open that gave the file
  std::uint64_t offset = 0;
  std::string data;  // a write: the bytes that reached the file
  int error = 0;     // the error number raised, 0 when the call did its work
};

class FaultyFileService : public FileService {
 public:
  // REQUIRES: inner outlives this service and every file opened through it.
  explicit FaultyFileService(FileService& inner);
  ~FaultyFileService() override;

  // Opening name in any kind raises 75 (access denied).
  void deny(std::string_view name);
  // From now on, after `bytes` more bytes have been written (over all files), every write
  // stores what still fits and raises error_number (67 for a full disk).
  void fail_writes_after(std::size_t bytes, int error_number);
  // The call numbered k of those that open or change something (opens, writes, syncs,
  // removes, replaces, copies of permissions, folder syncs, counted from 0) raises
  // the error a real system gives for its kind, and changes nothing.
  void fail_call(std::size_t k);
  // Right before the call numbered k (as fail_call counts them) is made, or right after it
  // did its work, act runs: another program at that moment, acting on the inner service,
  // where the run does not see it.
  enum class Moment { kBefore, kAfter };
  void at_call(std::size_t k, Moment moment, std::function<void()> act);
  // From now on the folder gives no locks, as a mount without a lock manager: the run lock
  // holds nothing, and whether a file is held cannot be told (27, as the system says).
  void give_no_locks();
  // The error fail_call raises for a call of kind: 75 for an open, a remove, a replace or a
  // copy of permissions; 67 for a write or a sync.
  static int error_for(FileCall::Kind kind);

  // How many write_at and read_at calls the open files have had.
  std::size_t write_calls() const;
  std::size_t read_calls() const;
  // Every call that opens or changes something, in order, failed ones too.
  const std::vector<FileCall>& log() const;
  // The same without the writes, as "open NAME KIND", "remove NAME", "replace A B",
  // "copy-permissions A B", "sync NAME" (a file opened as NAME) and "sync-folder NAME".
  std::vector<std::string> calls() const;
  // One call as calls() shows it; a write as "write NAME AT OFFSET".
  static std::string describe(const FileCall& call);

  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override;
  void remove(std::string_view name) override;
  void replace(std::string_view from, std::string_view to) override;
  bool is_file(std::string_view name) override;
  bool is_read_only(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool is_linked(std::string_view name) override;
  void copy_permissions(std::string_view from, std::string_view to) override;
  void sync_folder_of(std::string_view name) override;
  std::optional<std::string> full_path(std::string_view name) override;
  std::string identity(std::string_view name) override;
  char separator() const override;
  std::vector<std::string> names_starting_with(std::string_view prefix) override;
  // Logged as a remove (refused, with 75, when the file is held).
  bool remove_unless_held(std::string_view name) override;
  // A look: passed on, not logged.
  bool is_held(std::string_view name) override;
  std::string version(std::string_view name) override;
  // A look: passed on, not logged.
  std::unique_ptr<FolderLock> lock_folder_of(std::string_view name) override;
  std::optional<std::string> link_target(std::string_view name) override;

  struct State;

 private:
  class FaultyFile;

  FileService& inner_;
  std::shared_ptr<State> state_;
};

}  // namespace penmap::platform
