#include "platform/posix/posix_file_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "errors/error.h"
#include "platform/cp932.h"
#include "platform/file_service.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_paths.h"

namespace penmap::platform {
namespace {

[[noreturn]] void raise_errno(int errno_value, Transfer transfer = Transfer::kOther) {
  throw error_of_errno(errno_value, {.transfer = transfer});
}

// The same, telling the files the call worked on, for the cause the error tells.
[[noreturn]] void raise_errno(int errno_value, const FailedCall& call) {
  throw error_of_errno(errno_value, call);
}

// A file's version: its identity, size, and times of last change of its data and of its
// status (which no program sets back).
std::string version_of(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// True for the errors of a lock that the folder's file system does not give (a mount
// without a lock manager; NFS, which grants a lock taken with flock only on a file open for
// writing): the program goes on without it.
bool gives_no_locks(int error) {
  return error == ENOLCK || error == ENOTSUP || error == EOPNOTSUPP || error == EBADF;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class PosixFile : public File {
 public:
  PosixFile(std::unique_ptr<Descriptor> fd, std::uint64_t writeback_step)
      : fd_(std::move(fd)), writeback_step_(writeback_step) {}

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_->get(), &st) != 0) raise_errno(errno);
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got =
          ::pread(fd_->get(), buffer + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        raise_errno(errno, Transfer::kReading);
      }
      if (got == 0) break;  // end of the file
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t put =
          ::pwrite(fd_->get(), data + done, n - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        raise_errno(errno);
      }
      if (put == 0) throw Error(err::kInternal);  // no progress and no reason given
      done += static_cast<std::size_t>(put);
    }
    start_writeback(offset + n);
  }

  void sync() override {
    if (::fsync(fd_->get()) != 0) raise_errno(errno);
  }

  std::string version() override {
    struct stat st {};
    return ::fstat(fd_->get(), &st) == 0 ? version_of(st) : std::string();
  }

 private:
  // A big file goes to the disk while it is written, so that the sync at its end waits for
  // its last part only. A hint: no error is raised here, the sync reports them.
  void start_writeback(std::uint64_t end) {
#ifdef SYNC_FILE_RANGE_WRITE
    if (writeback_step_ == 0 || end < written_back_ + writeback_step_) return;
    ::sync_file_range(fd_->get(), static_cast<off_t>(written_back_),
                      static_cast<off_t>(end - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = end;
#else
    (void)end;
#endif
  }

  std::unique_ptr<Descriptor> fd_;
  std::uint64_t writeback_step_;
  std::uint64_t written_back_ = 0;
};

// Names arrive as code page 932 bytes and are handed to the system as UTF-8; sharing is an
// advisory flock() lock held by every writer.
class PosixFileService : public FileService {
 public:
  PosixFileService(std::uint64_t writeback_step, std::chrono::milliseconds patience)
      : writeback_step_(writeback_step), patience_(patience) {}

  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override {
    const std::string path = os_name(name);
    // Opening never waits: a FIFO without a writer or a device would block here for good. A
    // terminal never becomes the program's own.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (kind) {
      case OpenKind::kRead:
        flags |= O_RDONLY;
        break;
      case OpenKind::kWriteTruncate:
        // Emptied only once the lock is ours: a refused second writer must not destroy data.
        flags |= O_WRONLY | O_CREAT;
        break;
      case OpenKind::kReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenKind::kWriteNew:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    for (;;) {
      int raw = -1;
      do {
        raw = ::open(path.c_str(), flags, 0666);
      } while (raw < 0 && errno == EINTR);
      if (raw < 0) {
        const int error = errno;
        // A folder is never opened as a file, whatever the kind.
        if (error == EEXIST && is_folder(path)) throw Error(err::kAccessDenied);
        // A FIFO without a reader, a socket, a device without its driver: no disk file.
        if (error == ENXIO || error == ENODEV) throw Error(err::kAccessDenied);
        raise_errno(error, {.path = path, .creates = (flags & O_CREAT) != 0});
      }
      auto fd = std::make_unique<Descriptor>(raw);
      if (!take_opened(path, kind, fd->get())) continue;
      if (kind == OpenKind::kWriteTruncate && ::ftruncate(fd->get(), 0) != 0) raise_errno(errno);
      return std::make_unique<PosixFile>(std::move(fd),
                                         kind == OpenKind::kRead ? 0 : writeback_step_);
    }
  }

  void remove(std::string_view name) override {
    const std::string path = os_name(name);
    if (::unlink(path.c_str()) != 0) raise_errno(errno, {.path = path});
  }

  void replace(std::string_view from, std::string_view to) override {
    const std::string from_path = os_name(from), to_path = os_name(to);
    if (::rename(from_path.c_str(), to_path.c_str()) != 0) {
      raise_errno(errno, {.path = to_path, .also = from_path});
    }
  }

  bool is_file(std::string_view name) override {
    const auto path = try_os_name(name);
    struct stat st {};
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  // A file's modes do not keep it from being renamed over or deleted: the folder's do.
  bool is_read_only(std::string_view) override { return false; }

  bool exists(std::string_view name) override {
    const auto path = try_os_name(name);
    struct stat st {};
    return path && ::lstat(path->c_str(), &st) == 0;
  }

  bool is_linked(std::string_view name) override {
    const auto path = try_os_name(name);
    struct stat st {};
    if (!path || ::lstat(path->c_str(), &st) != 0) return false;
    return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
  }

  void copy_permissions(std::string_view from, std::string_view to) override {
    const std::string to_path = os_name(to);
    struct stat st {};
    if (::stat(os_name(from).c_str(), &st) != 0) raise_errno(errno);
    // The group first: a change of group may clear the set-group bit, which chmod then sets.
    // A group this user is not in is refused; the file keeps the user's own then.
    if (::chown(to_path.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) {
      raise_errno(errno);
    }
    if (::chmod(to_path.c_str(), st.st_mode & 07777) != 0) raise_errno(errno);
  }

  void sync_folder_of(std::string_view name) override {
    int raw = -1;
    do {
      raw = ::open(folder_of(os_name(name)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) raise_errno(errno);
    const Descriptor fd(raw);
    if (::fsync(fd.get()) != 0) raise_errno(errno);
  }

  std::optional<std::string> full_path(std::string_view name) override {
    const auto path = try_os_name(name);
    if (!path) return std::nullopt;
    const std::string absolute =
        !path->empty() && (*path)[0] == '/' ? *path : current_directory() + "/" + *path;
    return utf8_to_cp932(normalise(absolute));
  }

  std::string identity(std::string_view name) override {
    const auto path = try_os_name(name);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }

  char separator() const override { return '/'; }
  bool files_apart() const override { return true; }

  std::vector<std::string> names_starting_with(std::string_view prefix) override {
    std::vector<std::string> out;
    const std::size_t slash = prefix.rfind('/');
    const std::string_view folder_part =
        slash == std::string_view::npos ? std::string_view{} : prefix.substr(0, slash + 1);
    const auto folder = try_os_name(folder_part.empty() ? std::string_view{"."} : folder_part);
    const auto start = try_os_name(prefix.substr(folder_part.size()));
    if (!folder || !start) return out;
    struct CloseDir {
      void operator()(DIR* d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(folder->c_str()));
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir.get())) {
      const std::string_view entry_name = entry->d_name;
      if (!entry_name.starts_with(*start)) continue;
      if (const auto cp932 = utf8_to_cp932(entry_name))
        out.push_back(std::string(folder_part) + *cp932);
    }
    return out;
  }

  bool remove_unless_held(std::string_view name) override {
    const std::string path = os_name(name);
    struct stat st {};
    const Descriptor fd = open_plain_file(path, st);
    if (!try_lock(fd.get())) return false;
    // Only the file the lock was taken on: another may have taken the name meanwhile.
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0) raise_errno(errno);
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return false;
    if (::unlink(path.c_str()) != 0) raise_errno(errno);
    return true;
  }

  bool is_held(std::string_view name) override {
    struct stat st {};
    // The writer's lock, taken for a moment, is let go with the descriptor.
    return !try_lock(open_plain_file(os_name(name), st).get());
  }

  std::string version(std::string_view name) override {
    const auto path = try_os_name(name);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) return {};
    return version_of(st);
  }

  std::optional<std::string> link_target(std::string_view name) override {
    const auto path = try_os_name(name);
    struct stat st {};
    if (!path || ::lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path->c_str(), nullptr),
                                                     &std::free);
    if (!real) return std::nullopt;
    return utf8_to_cp932(real.get());
  }

  void replace_held(std::unique_ptr<File> held, std::string_view from,
                    std::string_view to) override {
    replace(from, to);
    held.reset();
  }

  // The lock of the folder itself (flock on a descriptor of it), never of a file in it: the
  // system drops it with the last descriptor, when the process ends at the latest.
  std::unique_ptr<FolderLock> lock_folder_of(std::string_view name) override {
    int raw = -1;
    do {
      raw = ::open(folder_of(os_name(name)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    // A folder this user may not read cannot be locked either; it is worked in without.
    if (raw < 0 && (errno == EACCES || errno == EPERM)) return std::make_unique<FolderLock>();
    if (raw < 0) raise_errno(errno);
    auto fd = std::make_shared<Descriptor>(raw);
    const Lock lock = wait_for_lock(fd->get());
    if (lock == Lock::kHeld) return nullptr;
    if (lock == Lock::kNone) return std::make_unique<FolderLock>();
    return std::make_unique<FolderLock>([fd] { ::flock(fd->get(), LOCK_UN); });
  }

 private:
  // Checks that fd, just opened by path, is a disk file, and takes its writer's lock when kind
  // writes. False when it was a new file that a run clearing what dead runs left removed
  // before the lock was taken: the name is free again, and the file is made anew. A new file
  // whose lock or look fails goes before the error is raised.
  bool take_opened(const std::string& path, OpenKind kind, int fd) const {
    struct stat st {};
    bool looked = false;
    try {
      // Only a disk file is read or written: not a folder, FIFO, device or socket.
      if (::fstat(fd, &st) != 0) raise_errno(errno);
      looked = true;
      if (!S_ISREG(st.st_mode)) throw Error(err::kAccessDenied);
      const int status = ::fcntl(fd, F_GETFL);
      if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) raise_errno(errno);
      if (kind != OpenKind::kRead) lock_patiently(fd);
    } catch (...) {
      // Made by this call under a name unique to it: nothing but this file bears it, unless
      // it is gone already.
      if (kind == OpenKind::kWriteNew && (!looked || names_file(path, st))) ::unlink(path.c_str());
      throw;
    }
    return kind != OpenKind::kWriteNew || names_file(path, st);
  }

  // True when path still names the file of st (not removed, nor another file put there).
  static bool names_file(const std::string& path, const struct stat& st) {
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
  }

  // path opened for reading, to ask for its writer's lock: a plain file, whose status is
  // put in st; a link or anything else is 75.
  static Descriptor open_plain_file(const std::string& path, struct stat& st) {
    int raw = -1;
    do {
      raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) {
      if (errno == ELOOP) throw Error(err::kAccessDenied);  // a link
      raise_errno(errno);
    }
    Descriptor fd(raw);
    if (::fstat(fd.get(), &st) != 0) raise_errno(errno);
    if (!S_ISREG(st.st_mode)) throw Error(err::kAccessDenied);
    return fd;
  }

  // Takes the writer's lock of fd at once: false when another process holds it.
  static bool try_lock(int fd) {
    const int error = lock_error(fd);
    if (error != 0 && error != EWOULDBLOCK) raise_errno(error);
    return error == 0;
  }

  // Takes the writer's lock of fd at once: 0, or why not (EWOULDBLOCK: another holds it).
  static int lock_error(int fd) {
    int rc = 0;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
  }

  // Takes the writer's lock of fd. Another writer of this program holds it only for a moment
  // (two starts at once both write the same file): the lock is tried again, with growing
  // waits, for up to patience_ in all; then the file is refused (75). Where the folder gives
  // no locks the file is written without one.
  void lock_patiently(int fd) const {
    if (wait_for_lock(fd) == Lock::kHeld) raise_errno(EWOULDBLOCK);
  }

  enum class Lock { kTaken, kHeld, kNone };
  // Takes the lock of fd as lock_patiently does: kHeld when another still holds it after the
  // waits, kNone where the folder gives no locks.
  Lock wait_for_lock(int fd) const {
    std::chrono::milliseconds waited{0};
    for (auto wait = std::chrono::milliseconds{10};; wait *= 2) {
      const int error = lock_error(fd);
      if (error == 0) return Lock::kTaken;
      if (gives_no_locks(error)) return Lock::kNone;
      if (error != EWOULDBLOCK) raise_errno(error);
      if (waited >= patience_) return Lock::kHeld;
      const auto now = std::min(wait, patience_ - waited);
      std::this_thread::sleep_for(now);
      waited += now;
    }
  }

  std::uint64_t writeback_step_;
  std::chrono::milliseconds patience_;
};

}  // namespace

std::unique_ptr<FileService> make_posix_file_service(std::uint64_t writeback_step,
                                                     std::chrono::milliseconds patience) {
  return std::make_unique<PosixFileService>(writeback_step, patience);
}

std::unique_ptr<FileService> make_system_file_service() {
  return make_posix_file_service(kWritebackStep, kLockPatience);
}

}  // namespace penmap::platform
