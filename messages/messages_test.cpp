// Every text of every group, its code page 932 bytes read back through this system's own
// conversion (iconv, or Windows code page 932): the generator and the system agree.
#include <gtest/gtest.h>

#include "messages/all_messages.h"
#include "platform/cp932.h"

namespace penmap::messages {
namespace {

TEST(Messages, EveryTextIsItsCodePage932Bytes) {
  for (const auto& group : kEveryGroup) {
    for (const Text& t : group) {
      EXPECT_EQ(platform::cp932_to_utf8(t.cp932), t.utf8) << t.name;
      EXPECT_EQ(platform::utf8_to_cp932(t.utf8), t.cp932) << t.name;
    }
  }
}

}  // namespace
}  // namespace penmap::messages
