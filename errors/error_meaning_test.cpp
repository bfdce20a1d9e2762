#include "errors/error_meaning.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "errors/error.h"

namespace penmap {
namespace {

// Each number has words of its own, not the general text of a number the tool never raises,
// and no two numbers share their words.
TEST(ErrorMeaning, EveryNumberTheToolRaisesHasWordsOfItsOwn) {
  std::set<std::string_view> meanings;
  for (const int n : err::kEveryNumber) {
    EXPECT_NE(error_meaning_utf8(n), error_meaning_utf8(1)) << n;
    EXPECT_FALSE(error_meaning(n).empty()) << n;
    EXPECT_TRUE(meanings.insert(error_meaning_utf8(n)).second) << n;
  }
  EXPECT_EQ(error_meaning_utf8(63), "ファイルが見つかりません");
  EXPECT_EQ(error_meaning_utf8(67), "ディスクがいっぱいです");
  EXPECT_EQ(error_meaning_utf8(1), "思わぬ誤りです");
  EXPECT_EQ(error_meaning_utf8(0), "思わぬ誤りです");
}

}  // namespace
}  // namespace penmap
