/*
 * Turns a failed system call into an Error in two steps: error_from_errno picks the number from a
 * table, then error_of_errno looks at the files involved for a cause worth telling. That second
 * step makes further system calls, which may overwrite errno, so it works from the value passed
 * in.
 */
#include "platform/posix/posix_errors.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "errors/error.h"
#include "platform/cp932.h"

namespace penmap::platform {

int error_from_errno(int errno_value, Transfer transfer) {
  switch (errno_value) {
    case ENOENT:
    case ENOTDIR:
      return err::kFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:  // a lock held by another writer
#if EAGAIN != EWOULDBLOCK
    // Labelled only where the two values differ: a repeated case value does not compile, and on
    // Linux they are equal.
    case EAGAIN:
#endif
      return err::kAccessDenied;
    case EEXIST:
      return err::kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return err::kDiskFull;
    case EIO:
      return transfer == Transfer::kReading ? err::kPastEnd : err::kDiskFull;
    case EXDEV:  // a move to another file system: Windows' "not the same device"
      return err::kDeviceError;
    case EMFILE:
    case ENFILE:
      return err::kTooManyFiles;
    case ENOMEM:
      return err::kOutOfMemory;
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ:
      return err::kBadFileName;
    case EINVAL:
      return err::kInvalidCall;
    default:
      return err::kInternal;
  }
}

namespace {

// The user who owns the file at path, when that is not the program's user and the program
// is no administrator (root): by name, in code page 932, or else by number.
std::optional<std::string> other_owner(std::string_view path) {
  if (path.empty()) return std::nullopt;
  struct stat st {};
  // lstat looks at a link itself, so the owner named is the link's.
  if (::lstat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  const uid_t self = ::geteuid();
  if (self == 0 || st.st_uid == self) return std::nullopt;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user without an entry also returns 0, with found left null; the number is given instead.
  if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    if (std::optional<std::string> name = utf8_to_cp932(found->pw_name)) return name;
  }
  return std::to_string(st.st_uid);
}

bool is_missing(std::string_view path) {
  struct stat st {};
  // A dangling link is not missing, since lstat finds the link.
  return ::lstat(std::string(path).c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

Error error_of_errno(int errno_value, const FailedCall& call) {
  Error error(error_from_errno(errno_value, call.transfer));
  if (errno_value == EIO) return error.because(SystemCause::kDeviceFault);
  if (errno_value != EACCES && errno_value != EPERM) return error;
  // path is asked first, so its owner is the one named when both files belong to others.
  for (const std::string_view path : {call.path, call.also}) {
    if (std::optional<std::string> owner = other_owner(path)) {
      return error.because(SystemCause::kOtherOwner, *std::move(owner));
    }
  }
  // Reached only when neither file has another owner to name.
  if (errno_value == EPERM && call.creates && !call.path.empty() && is_missing(call.path)) {
    error.because(SystemCause::kFolderTakesNoFile);
  }
  return error;
}

}  // namespace penmap::platform
