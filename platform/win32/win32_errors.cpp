/*
 * Turns Win32 error codes into the program's own error numbers, many codes to one.
 * error_from_win32 holds the whole table and gives only the number; error_of_win32 builds an Error
 * from that number and adds a cause for the two device faults. Both depend on the code passed in
 * alone, and neither asks Windows for the last error.
 */
#include "platform/win32/win32_errors.h"

#include <windows.h>

#include "errors/error.h"

namespace penmap::platform {

int error_from_win32(unsigned long code) {
  switch (code) {
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER:
      return err::kInvalidCall;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_OPEN_FAILED:
      return err::kFileNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_MORE_SEARCH_HANDLES:
      return err::kTooManyFiles;
    // A file that another program holds open or locked gets the same number as a refused
    // permission, so the number alone does not tell them apart.
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return err::kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return err::kOutOfMemory;
    case ERROR_BAD_FORMAT:
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
      return 71;
    case ERROR_INVALID_DRIVE:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_NOT_READY:
    // A network drive or share gone or cut off: the drive cannot be used, which the user can
    // put right (not a fault of the program's own).
    case ERROR_BAD_NETPATH:
    case ERROR_NETWORK_BUSY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_RESP:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_NET_NAME:
    case ERROR_REM_NOT_LIST:
    case ERROR_NET_WRITE_FAULT:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
      return err::kDeviceError;
    case ERROR_NO_MORE_FILES:
    case ERROR_WRITE_FAULT:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return err::kDiskFull;
    case ERROR_WRITE_PROTECT:
      return 73;
    case ERROR_BAD_UNIT:
    case ERROR_OUT_OF_PAPER:
    case ERROR_WRONG_DISK:
      return 60;
    case ERROR_READ_FAULT:
      return err::kPastEnd;
    case ERROR_NOT_SUPPORTED:
      return 28;
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_NO_ASSOCIATION:
      return err::kBadFileName;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return err::kFileExists;
    case ERROR_DRIVE_LOCKED:
      return 59;
    case ERROR_BUFFER_OVERFLOW:
      return 61;
    default:
      // A code without a case ends here, 0 included, so call this only after a failure.
      return err::kInternal;
  }
}

Error error_of_win32(unsigned long code) {
  Error error(error_from_win32(code));
  // These two numbers do not show that the device failed. ERROR_WRITE_FAULT and ERROR_DISK_FULL
  // both become kDiskFull, for example, but only the first gets the kDeviceFault cause, which must
  // be set here while the Win32 code is still known.
  if (code == ERROR_WRITE_FAULT || code == ERROR_READ_FAULT) {
    error.because(SystemCause::kDeviceFault);
  }
  return error;
}

}  // namespace penmap::platform
