// The operating system's file services, behind one small interface so that the text-file
// layer never sees an OS header and tests can put a fake in its place.
//
// Every name is code page 932 bytes, exactly as the program holds it; an implementation
// converts it to the system's own encoding at the call and nowhere else. Every failure is
// raised as penmap::Error carrying the tool's error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace penmap::platform {

// The longest name the program's files are opened by, in code page 932 bytes.
inline constexpr std::size_t kMaxNameBytes = 260;

// What keeps the program's files from ever being opened by a name: it is longer than
// kMaxNameBytes, or it holds "*" or "?" (as a "\\?\" prefix does). Such a name is refused
// with 55.
enum class NameFault { kNone, kTooLong, kWildcard };
// A "*" or "?" in name: no file can bear it.
inline bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}
inline NameFault name_fault(std::string_view name) {
  if (name.size() > kMaxNameBytes) return NameFault::kTooLong;
  if (has_wildcard(name)) return NameFault::kWildcard;
  return NameFault::kNone;
}

// An open OS file. Reads and writes take absolute offsets: the caller keeps the position.
// The destructor closes the file (and releases its lock).
class File {
 public:
  virtual ~File() = default;
  // Length in bytes now.
  virtual std::uint64_t size() = 0;
  // Reads up to n bytes at offset; returns fewer only at the end of the file.
  virtual std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) = 0;
  // Writes all n bytes at offset, or raises (67 when the disk is full).
  virtual void write_at(std::uint64_t offset, const char* data, std::size_t n) = 0;
  // Puts what was written on stable storage, so that it outlives a power cut.
  virtual void sync() = 0;
  // The version of this file, in the form FileService::version gives for a name that bears
  // it: equal while the file is neither written nor replaced. Empty when the system cannot
  // tell.
  virtual std::string version() = 0;
};

// A run's hold over its folder: while it lives, no other process takes the run lock of that
// folder; the system lets it go when the process ends, so that a killed run's never outlives
// it. One made without a release holds nothing: the folder gives no locks.
class FolderLock {
 public:
  FolderLock() = default;
  explicit FolderLock(std::function<void()> release) : release_(std::move(release)) {}
  ~FolderLock() {
    if (release_) release_();
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // False where the folder gives no locks: what other runs do there cannot be told.
  bool holds() const { return static_cast<bool>(release_); }

 private:
  std::function<void()> release_;
};

enum class OpenKind {
  kRead,           // must exist (63); others may read and write meanwhile
  kWriteTruncate,  // created or emptied; a second writer is refused (75)
  kReadWrite,      // created empty if missing, else unchanged; a second writer is refused (75)
  kWriteNew,       // must not exist (64); a second writer is refused (75)
};

// Not safe for concurrent use: a service and the files it opened are used by one thread at
// a time (the program's own thread; the batch converter's workers never touch a file), but
// where files_apart() says so. No implementation locks: the in-memory service and the
// fault-injecting wrapper share their state unguarded.
class FileService {
 public:
  virtual ~FileService() = default;

  // True when two files it opened may be read and written at once on two threads (read_at,
  // write_at and sync; each file by one thread at a time), while no other call is made: the
  // system's files are apart, the files of a service that keeps them in memory or counts
  // their calls are not.
  virtual bool files_apart() const { return false; }

  // Opens name (a file, never a folder: 75). REQUIRES: name is not empty.
  virtual std::unique_ptr<File> open(std::string_view name, OpenKind kind) = 0;
  // Deletes the file name (63 when missing).
  virtual void remove(std::string_view name) = 0;
  // Moves the file from to to in one step, replacing the file to when there is one: at every
  // moment to names either its old file or from's. A missing from is 63; a folder at to is 75.
  virtual void replace(std::string_view from, std::string_view to) = 0;
  // True when name is an existing file (not a folder).
  virtual bool is_file(std::string_view name) = 0;
  // True when name is a file that bears a read-only mark the system keeps it by: it can be
  // neither deleted nor replaced nor written (the Windows read-only attribute). Always false
  // where a file's own modes do not keep it from being replaced in a writable folder (POSIX).
  virtual bool is_read_only(std::string_view name) = 0;
  // True when anything bears name: a file, a folder, a link (dangling or not; links are
  // not followed).
  virtual bool exists(std::string_view name) = 0;
  // True when name is a symbolic link (dangling or not) or a file with more than one hard
  // link: a new file moved onto name would part it from the other names of its file.
  virtual bool is_linked(std::string_view name) = 0;
  // Gives the file to the access rights of the file from: its permission bits and, where
  // the system lets this user, its group on POSIX; its hidden and system marks on Windows,
  // where a new file takes the rights its folder hands down. A missing from or to
  // is 63; a change of the bits the system refuses is 75 (a group it refuses is no error).
  virtual void copy_permissions(std::string_view from, std::string_view to) = 0;
  // Puts the folder entries of the folder that holds name (its creation, renames and
  // deletions) on stable storage; nothing where the system keeps them durable itself.
  virtual void sync_folder_of(std::string_view name) = 0;
  // name resolved against the current directory, normalised, in code page 932; nullopt
  // when the name or the current directory cannot be written in code page 932.
  virtual std::optional<std::string> full_path(std::string_view name) = 0;
  // A key that is equal for two names of the same file while both exist; empty when name
  // names no file.
  virtual std::string identity(std::string_view name) = 0;
  // The byte that separates folders in a name ('/' on POSIX, '\\' on Windows).
  virtual char separator() const = 0;

  // The names in prefix's folder (the current directory when prefix names none) whose file
  // part begins with prefix's, each with prefix's folder part before it; links and folders
  // too. Empty when the folder cannot be read.
  virtual std::vector<std::string> names_starting_with(std::string_view prefix) = 0;
  // Removes the plain file name unless a live process holds it open for writing (the
  // system drops that hold when the process ends): true when removed, false when held and
  // left as it is. A missing name is 63; a folder or a link is never removed (75).
  virtual bool remove_unless_held(std::string_view name) = 0;
  // True when a live process holds the plain file name open for writing, as
  // remove_unless_held tells it; nothing is removed. A missing name is 63; a folder or a
  // link is 75.
  virtual bool is_held(std::string_view name) = 0;
  // The file name bears as it is now: its identity, size and time of last change, so that a
  // file deleted, replaced or written meanwhile gives another value. Empty when name bears
  // no file.
  virtual std::string version(std::string_view name) = 0;
  // Takes the run lock of the folder that holds name: one per folder, held by one process at
  // a time, and no file is made for it. Another process's is waited for as a held file is
  // (about 2 s on the system services); nullptr when it still holds it then. A folder that
  // gives no locks gives a lock that holds nothing.
  virtual std::unique_ptr<FolderLock> lock_folder_of(std::string_view name) = 0;
  // The file that name names when name is a symbolic link (followed to its end, as a
  // name of the same folder or a full path); nullopt when it is none, or dangling.
  virtual std::optional<std::string> link_target(std::string_view name) = 0;
  // Moves the file from over to in one step, as replace does, where held is from open for
  // writing: POSIX keeps it held through the move, so that no other run takes it for a dead
  // run's file; Windows cannot move a file open without delete sharing and lets it go first.
  virtual void replace_held(std::unique_ptr<File> held, std::string_view from,
                            std::string_view to) {
    held.reset();
    replace(from, to);
  }
};

// The file services of this machine (POSIX or Win32).
std::unique_ptr<FileService> make_system_file_service();

}  // namespace penmap::platform
