/*
 * Checks row_text on rows of single-byte, double-byte and incomplete characters, comparing both
 * the characters and their cells.
 */
#include "platform/win32/win32_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/platform_tests.h"
#include "messages/samples.h"

namespace penmap::platform {
namespace {

// The cells of a row add up to its bytes: "x", two double-byte characters and "y" are six bytes
// and take 1 + 2 + 2 + 1 = 6 cells.
TEST(RowText, EachCharacterTakesItsCells) {
  struct Case {
    const char* name;
    std::string row;  // code page 932
    std::wstring text;
    std::vector<int> cells;
  } cases[] = {
      {"ASCII, a blank and a tab", "ab c\td", L"ab c d", {1, 1, 1, 1, 1, 1}},
      {"double-byte characters take two cells",
       "x" + std::string(messages::kSampleHyoujun) + "y",
       L"x\u6a19\u6e96y",
       {1, 2, 2, 1}},
      {"half-width katakana take one",
       std::string(messages::kHalfWidthAI),
       L"\uff71\uff72",
       {1, 1}},
      {"a lead byte at the end stands alone", "a\x81", L"a\ufffd", {1, 1}},  // a lone byte
      {"a backslash byte inside a character is its trail byte",
       std::string(messages::kBackslashSecondByte),
       L"\u8868",
       {2}},
  };
  for (const Case& c : cases) {
    // The EXPECT_TRUE below does not print the two strings when it fails, so this name tells which
    // row was wrong.
    SCOPED_TRACE(c.name);
    const RowText got = row_text(c.row);
    EXPECT_TRUE(got.text == c.text);
    EXPECT_EQ(got.cells, c.cells);
  }
}

}  // namespace
}  // namespace penmap::platform
