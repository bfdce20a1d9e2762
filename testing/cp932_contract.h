// For tests: what code page 932 conversion does on every system. Included by one test
// file of each system's penmap_files, which it tests through platform/cp932.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "messages/platform_tests.h"
#include "messages/samples.h"
#include "platform/cp932.h"

namespace penmap::platform {
namespace cp932_contract {

struct RoundTrip {
  std::string cp932;
  std::string utf8;
};

TEST(Cp932Test, ConvertsBothWays) {
  using namespace messages;
  const RoundTrip cases[] = {
      {std::string(kStandardDefName), std::string(kStandardDefNameUtf8)},
      {"Penmap.cfg", "Penmap.cfg"},
      {"", ""},
      {std::string(kBackslashSecondByte), std::string(kBackslashSecondByteUtf8)},
      {std::string(kHalfWidthKana), std::string(kHalfWidthKanaUtf8)},
      {std::string(kRomanNumeralOne), std::string(kRomanNumeralOneUtf8)},
      {"a\\b", "a\\b"},  // 0x5C stays a backslash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8) << c.utf8;
    EXPECT_EQ(utf8_to_cp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(cp932_to_display(c.cp932), c.utf8) << c.utf8;
  }
}

// The escapes below are bytes that are no text: lead bytes without their second byte,
// bytes that begin no character, and UTF-8 that is cut or not UTF-8 at all.
TEST(Cp932Test, InvalidCodePage932IsNullopt) {
  const std::string cases[] = {
      "\x81",      // a lead byte at the end
      "a\x81",     // likewise after text
      "\x81\x20",  // a lead byte before a byte that cannot follow it
      "\x80",      // no character in this code page
      "\xa0",     "\xfd",
  };
  for (const auto& bytes : cases) EXPECT_EQ(cp932_to_utf8(bytes), std::nullopt) << bytes;
}

TEST(Cp932Test, TextNotWritableInCodePage932IsNullopt) {
  const std::string cases[] = {
      "€",         // not in the code page
      "\xff",      // not UTF-8
      "\xe6\xa8",  // a cut UTF-8 sequence
      "〜",        // U+301C: iconv writes 0x81 0x60, which reads back as U+FF5E
      "¥",         // U+00A5: iconv writes 0x5C, which reads back as a backslash
  };
  for (const auto& text : cases) EXPECT_EQ(utf8_to_cp932(text), std::nullopt) << text;
}

TEST(Cp932Test, DisplayShowsUndecodableBytesInHex) {
  using namespace messages;
  const RoundTrip cases[] = {
      {"a\x80z", "a\\x80z"},
      {std::string(kSampleHyou) + "\x81",
       std::string(kSampleHyouUtf8) + "\\x81"},  // then a lone lead byte
      {"\x81\x20x", "\\x81 x"},  // the byte after a bad lead byte is read on its own
      {"\xfd\xfe", "\\xFD\\xFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(cp932_to_display(c.cp932), c.utf8);
}

// Any thread may convert at any time, as the interface promises: each conversion is whole
// while others run.
TEST(Cp932Test, ThreadsConvertAtOnce) {
  using namespace messages;
  const RoundTrip text{std::string(kStandardDefName), std::string(kStandardDefNameUtf8)};
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  threads.reserve(wrong.size());
  for (int& w : wrong) {
    threads.emplace_back([&text, &w] {
      for (int i = 0; i < 2000; ++i) {
        w += cp932_to_utf8(text.cp932) != text.utf8;
        w += utf8_to_cp932(text.utf8) != text.cp932;
        w += cp932_to_display(text.cp932 + "\x80") != text.utf8 + "\\x80";
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

}  // namespace cp932_contract
}  // namespace penmap::platform
