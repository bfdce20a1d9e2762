#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace penmap::platform {
namespace {

struct RoundTrip {
  std::string cp932;
  std::string utf8;
};

TEST(Cp932Test, ConvertsBothWays) {
  const RoundTrip cases[] = {
      {"\x95\x57\x8f\x80\x90\x46\x91\xbe.def", "標準色太.def"},  // 標準色太.def
      {"Penmap.cfg", "Penmap.cfg"},
      {"", ""},
      {"\x95\x5c", "表"},  // 表: the second byte is the backslash byte
      {"\xb6\xc5", "ｶﾅ"},  // ｶﾅ: half-width katakana, one byte each
      {"\x87\x54", "Ⅰ"},   // Ⅰ
      {"a\\b", "a\\b"},    // 0x5C stays a backslash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8) << c.utf8;
    EXPECT_EQ(utf8_to_cp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(cp932_to_display(c.cp932), c.utf8) << c.utf8;
  }
}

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
  const RoundTrip cases[] = {
      {"a\x80z", "a\\x80z"},
      {"\x95\x57\x81", "標\\x81"},  // 標, then a lone lead byte
      {"\x81\x20x", "\\x81 x"},     // the byte after a bad lead byte is read on its own
      {"\xfd\xfe", "\\xFD\\xFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(cp932_to_display(c.cp932), c.utf8);
}

}  // namespace
}  // namespace penmap::platform
