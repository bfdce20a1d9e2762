/*
 * Pins the mapping of system codes to error numbers with a table, then checks the cause that
 * error_of_win32 adds beside the number.
 */
#include "platform/win32/win32_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

#include "errors/error.h"

namespace penmap::platform {
namespace {

TEST(ErrorFromWin32Test, MapsToToolErrors) {
  // Several codes share a number: a sharing violation gives 75 just as a plain access denial does,
  // so a retry of held files has to look at the system code, before it is mapped.
  const std::pair<unsigned long, int> cases[] = {
      {ERROR_FILE_NOT_FOUND, 63},      {ERROR_PATH_NOT_FOUND, 63},
      {ERROR_ACCESS_DENIED, 75},       {ERROR_SHARING_VIOLATION, 75},
      {ERROR_LOCK_VIOLATION, 75},      {ERROR_FILE_EXISTS, 64},
      {ERROR_DISK_FULL, 67},           {ERROR_WRITE_FAULT, 67},
      {ERROR_READ_FAULT, 54},          {ERROR_NOT_READY, 72},
      {ERROR_NOT_SAME_DEVICE, 72},     {ERROR_NETNAME_DELETED, 72},
      {ERROR_UNEXP_NET_ERR, 72},       {ERROR_BAD_NETPATH, 72},
      {ERROR_NETWORK_UNREACHABLE, 72}, {ERROR_INVALID_NAME, 55},
      {ERROR_TOO_MANY_OPEN_FILES, 66}, {ERROR_OUTOFMEMORY, 7},
      {ERROR_GEN_FAILURE, 27},
  };
  // The code is printed on failure because the number alone would not tell which row broke.
  for (const auto& [code, number] : cases) EXPECT_EQ(error_from_win32(code), number) << code;
  // Both codes map to 67, so only the cause tells a failing device from a full disk.
  EXPECT_EQ(error_of_win32(ERROR_WRITE_FAULT).subject().cause, SystemCause::kDeviceFault);
  EXPECT_EQ(error_of_win32(ERROR_DISK_FULL).subject().cause, SystemCause::kNone);
}

}  // namespace
}  // namespace penmap::platform
