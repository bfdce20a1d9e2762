#include "errors/error_meaning.h"

#include <gtest/gtest.h>

#include "errors/error.h"

namespace penmap {
namespace {

TEST(ErrorMeaning, EveryNumberTheToolRaisesHasWordsOfItsOwn) {
  const int numbers[] = {err::kInvalidCall,   err::kOverflow,      err::kOutOfMemory,
                         err::kSubscript,     err::kStringTooLong, err::kInternal,
                         err::kBadFileNumber, err::kBadFileMode,   err::kFileInUse,
                         err::kPastEnd,       err::kBadFileName,   err::kNotOpen,
                         err::kLineEnds,      err::kFileNotFound,  err::kFileExists,
                         err::kTooManyFiles,  err::kDiskFull,      err::kAccessDenied};
  for (int n : numbers) {
    EXPECT_NE(error_meaning_utf8(n), error_meaning_utf8(1)) << n;
    EXPECT_FALSE(error_meaning(n).empty()) << n;
  }
  EXPECT_EQ(error_meaning_utf8(63), "ファイルが見つかりません");
  EXPECT_EQ(error_meaning_utf8(67), "ディスクがいっぱいです");
}

}  // namespace
}  // namespace penmap
