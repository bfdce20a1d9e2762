#include "platform/posix/posix_errors.h"

#include <cerrno>

#include "errors/error.h"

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

}  // namespace penmap::platform
