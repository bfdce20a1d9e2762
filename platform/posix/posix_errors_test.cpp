#include "platform/posix/posix_errors.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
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

// The cause a failed call tells, where the Help's advice depends on it. The files are the
// test's own: a file of another user is the next test's.
TEST(ErrorOfErrnoTest, TellsTheCauseTheHelpNeeds) {
  char folder[] = "/tmp/penmap-errors-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string own = std::string(folder) + "/own", missing = std::string(folder) + "/none";
  std::FILE* f = std::fopen(own.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Case {
    const char* name;
    int errno_value;
    FailedCall call;
    int number;
    SystemCause cause;
  } cases[] = {
      {"a write fault", EIO, {}, 67, SystemCause::kDeviceFault},
      {"a read fault", EIO, {.transfer = Transfer::kReading}, 54, SystemCause::kDeviceFault},
      {"a full disk", ENOSPC, {}, 67, SystemCause::kNone},
      {"EPERM making a missing file",
       EPERM,
       {.path = missing, .creates = true},
       75,
       SystemCause::kFolderTakesNoFile},
      {"EPERM opening a file of one's own",
       EPERM,
       {.path = own, .creates = true},
       75,
       SystemCause::kNone},
      {"EACCES making a missing file: the folder's modes",
       EACCES,
       {.path = missing, .creates = true},
       75,
       SystemCause::kNone},
      {"EPERM on a file of one's own, not made", EPERM, {.path = missing}, 75, SystemCause::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Error e = error_of_errno(c.errno_value, c.call);
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.subject().cause, c.cause);
    EXPECT_FALSE(e.has_subject());  // the file's role is the caller's to tell
  }
  std::remove(own.c_str());
  ::rmdir(folder);
}

// A refusal on a file of another user names them; an administrator, who can change it, is
// told the file's own advice.
TEST(ErrorOfErrnoTest, ARefusalOnAnotherUsersFileNamesThem) {
  const Error e = error_of_errno(EPERM, {.path = "/tmp", .also = "/"});
  if (::geteuid() == 0) {
    EXPECT_EQ(e.subject().cause, SystemCause::kNone);
    GTEST_SKIP() << "run as root: every file is the program's to change";
  }
  EXPECT_EQ(e.number(), 75);
  EXPECT_EQ(e.subject().cause, SystemCause::kOtherOwner);
  EXPECT_EQ(e.subject().owner, "root");
}

// The cause stays with the error once the file it is about is told.
TEST(ErrorOfErrnoTest, TheCauseOutlivesTheSubject) {
  Error e = error_of_errno(EIO);
  e.about(subject_of(FileRole::kDrawing, "kuv_temp.pt"));
  EXPECT_EQ(e.subject().file, "kuv_temp.pt");
  EXPECT_EQ(e.subject().cause, SystemCause::kDeviceFault);
}

}  // namespace
}  // namespace penmap::platform
