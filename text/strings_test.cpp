/*
 * Runs tables of texts and numbers through the number conversions and the byte-string cuts, and
 * compares each result with a literal. Value and length of a number come from one scan, so their
 * two tables describe the same reading from two sides. Calls that must raise go through error_of,
 * which hands back the error number for comparison. The tests share only two constant sample
 * strings and need no order among themselves.
 */
#include "text/strings.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "messages/samples.h"
#include "testing/error_of.h"

#include "errors/error.h"

namespace penmap::text {
namespace {

const std::string kHyou(messages::kSampleHyou);
const std::string kZero(messages::kSampleFullWidthZero);

TEST(NumericValue, ReadsNumbersAsTheFilesHoldThem) {
  struct Case {
    std::string text;
    double value;
  };
  // Only blanks are skipped in front, so a tab gives 0. The text is cut at the next blank before
  // the exponent is read: "1E 3" becomes "1E", whose letter has no digits after it, and reads as
  // 1. An exponent takes digits only, so "1e2.5" stops at the point and gives 100.
  const Case cases[] = {
      {"", 0},           {"   ", 0},    {"  12", 12},   {"12 34", 12},   {"1.5", 1.5},
      {"-7x", -7},       {"x7", 0},     {"\t7", 0},     {"+", 0},        {".", 0},
      {"-.", 0},         {"- 5", 0},    {"+5", 5},      {"-.5", -0.5},   {".5", 0.5},
      {"5.", 5},         {"12abc", 12}, {"3!x", 3},     {"12%", 12},     {"1.5#", 1.5},
      {"1E3", 1000},     {"2e-1", 0.2}, {"1.5D2", 150}, {"-1d+2", -100}, {"1e", 1},
      {"1e+", 1},        {"1E 3", 1},   {"1e-400", 0},  {"&H1F", 31},    {"&h1f", 31},
      {"&HFFFF", 65535}, {"&H1G", 1},   {"&O17", 15},   {"&o78", 7},     {"&H", 0},
      {"&X1", 0},        {"&", 0},      {" &H10", 16},  {"0012", 12},    {"1e2.5", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numeric_value(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumericLength, TheBytesTheConversionReads) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  // Leading blanks count but at most one type mark does: "  12 34" is 2 + 2 = 4, "12%%" is 2 + 1 =
  // 3, and "&H10&" is 2 + 2 + 1 = 5.
  const Case cases[] = {
      {"", 0},        {"   ", 0},   {"abc", 0},   {"x7", 0},  {"+", 0},
      {"-.", 0},      {"&H", 0},    {"&X1", 0},   {"&Hz", 0}, {"12", 2},
      {"  12 34", 4}, {"12abc", 2}, {"3,5", 1},   {"-.5", 3}, {"1.5#", 4},
      {"12%", 3},     {"12%%", 3},  {"1e", 1},    {"1E3", 3}, {"1.5D2x", 5},
      {"&H1G", 3},    {"&o78", 3},  {"&H10&", 5}, {kZero, 0},  // a full-width digit is no digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numeric_length(c.text), c.length) << '"' << c.text << '"';
  }
}

TEST(NumericValue, BeyondDoublePrecisionIsOverflow) {
  // These reach the error by different ways: the D form through the copied text, the &H form by
  // its sum becoming infinite, and the last with an exponent that stops growing after ten digits,
  // before it could overflow its own type.
  const std::string cases[] = {"1e309", "-1D400", std::string(400, '9'),
                               "&H" + std::string(300, 'F'), "1e99999999999999999999"};
  for (const std::string& text : cases) {
    EXPECT_EQ(error_of([&] { numeric_value(text); }), err::kOverflow) << text.substr(0, 20);
  }
  // Underflow is no error: 400 zeros after the point give a magnitude of -400, which is not above
  // 0.
  EXPECT_EQ(numeric_value("0." + std::string(400, '0') + "1"), 0);
}

TEST(ToInteger, RoundsHalfToEvenWithin16Bits) {
  struct Case {
    double value;
    int expected;  // 0 with error set
    int error;
  };
  // The range is checked after rounding: -32768.5 goes to the even -32768 and passes, while
  // 32767.5 goes to 32768 and raises.
  const Case cases[] = {
      {1.5, 2, 0},
      {2.5, 2, 0},
      {3.5, 4, 0},
      {-2.5, -2, 0},
      {-1.5, -2, 0},
      {1.4999, 1, 0},
      {32767, 32767, 0},
      {32767.4, 32767, 0},
      {-32768.5, -32768, 0},
      {32767.5, 0, 6},
      {32768, 0, 6},
      {-32769, 0, 6},
      {std::numeric_limits<double>::infinity(), 0, 6},
      {std::numeric_limits<double>::quiet_NaN(), 0, 6},
  };
  for (const Case& c : cases) {
    if (c.error != 0) {
      EXPECT_EQ(error_of([&] { to_integer(c.value); }), c.error) << c.value;
    } else {
      EXPECT_EQ(to_integer(c.value), c.expected) << c.value;
    }
  }
}

TEST(Search, FindsBytePositions) {
  struct Case {
    long start;
    std::string s, pattern;
    int expected;
  };
  const Case cases[] = {
      {1, "12 ! x", "!", 4},
      {1, "", "!", 0},
      {1, "", "", 0},
      {3, "abcd", "", 3},
      {5, "abcd", "", 0},
      {1, "ab", "abc", 0},
      {2, "abab", "ab", 3},
      {4, "abab", "ab", 0},
      {1, "abab", "ba", 2},
      // A pattern may match at the trail byte of a double-byte character.
      {1, kHyou, "W", 2},  // 標 is 0x95 0x57
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search(c.start, c.s, c.pattern), c.expected) << c.start << " " << c.s;
  }
  EXPECT_EQ(error_of([] { search(0, "abc", "a"); }), err::kInvalidCall);
  // The "!" stands at position 32768, one past the largest that can be returned; "x!" starts at
  // 32767 and still fits.
  const std::string big = std::string(32767, 'x') + "!";
  EXPECT_EQ(search(1, big, "x!"), 32767);
  EXPECT_EQ(error_of([&] { search(1, big, "!"); }), err::kOverflow);
}

TEST(Parts, LeftMidCutByBytes) {
  EXPECT_EQ(left("abcd", 0), "");
  EXPECT_EQ(left("abcd", 2), "ab");
  EXPECT_EQ(left("abcd", 9), "abcd");
  EXPECT_EQ(mid("abcd", 5), "");
  EXPECT_EQ(mid("abcd", 2, 10), "bcd");
  EXPECT_EQ(mid("abcd", 2, 0), "");
  EXPECT_EQ(mid("abcd", 2), "bcd");
  EXPECT_EQ(mid(" 1", 2), "1");  // the digit of a number text
  // Bytes, not characters: the first three of 標準 end with a lone lead byte.
  EXPECT_EQ(left(messages::kSampleHyoujun, 3), kHyou + "\x8f");

  EXPECT_EQ(error_of([] { left("a", -1); }), err::kInvalidCall);
  EXPECT_EQ(error_of([] { mid("a", 0); }), err::kInvalidCall);
  // -1 stands for the omitted count, so -2 is the first negative count that raises.
  EXPECT_EQ(error_of([] { mid("a", 1, -2); }), err::kInvalidCall);
}

TEST(NumberText, SignPositionThenDigits) {
  const std::pair<std::int16_t, std::string> cases[] = {
      {0, " 0"}, {12, " 12"}, {32767, " 32767"}, {-1, "-1"}, {-32768, "-32768"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(number_text(value), text);
  }
}

}  // namespace
}  // namespace penmap::text
