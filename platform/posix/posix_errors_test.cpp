#include "platform/posix/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace penmap::platform {
namespace {

TEST(ErrorFromErrnoTest, MapsToToolErrors) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 63},      {ENOTDIR, 63},      {EACCES, 75}, {EPERM, 75},
      {EISDIR, 75},      {EROFS, 75},        {EBUSY, 75},  {ETXTBSY, 75},
      {EWOULDBLOCK, 75}, {EEXIST, 64},       {ENOSPC, 67}, {EDQUOT, 67},
      {EFBIG, 67},       {EIO, 67},          {EMFILE, 66}, {ENFILE, 66},
      {ENOMEM, 7},       {ENAMETOOLONG, 55}, {ELOOP, 55},  {EILSEQ, 55},
      {EINVAL, 5},       {EXDEV, 72},        {0, 27},
  };
  for (const auto& [errno_value, number] : cases)
    EXPECT_EQ(error_from_errno(errno_value), number) << errno_value;
  // Only a read fault reads as another error while reading: the rest mean the same.
  for (const auto& [errno_value, number] : cases) {
    EXPECT_EQ(error_from_errno(errno_value, Transfer::kReading), errno_value == EIO ? 54 : number)
        << errno_value;
  }
}

}  // namespace
}  // namespace penmap::platform
