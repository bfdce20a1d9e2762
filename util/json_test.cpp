#include "util/json.h"

#include <gtest/gtest.h>

#include <string>

#include "messages/platform_tests.h"

namespace penmap::util::json {
namespace {

TEST(Json, QuotesText) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\r\n\t\b\f", "\"\\r\\n\\t\\b\\f\""},
      {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
      {"\x7f", "\"\x7f\""},
      {"標準色太.def", "\"標準色太.def\""},
      {"😀", "\"😀\""},
      // Not UTF-8 (code page 932 bytes, cut or wrong sequences: bytes, not text): each such
      // byte as \xNN.
      {"a" + std::string(messages::kKan) + "b", "\"a\\\\x8A\\\\xBFb\""},  // 漢 in code page 932
      {"\xe6\x97", "\"\\\\xE6\\\\x97\""},                                 // cut short
      {"\xc0\xaf", "\"\\\\xC0\\\\xAF\""},                                 // overlong
      {"\xed\xa0\x80", "\"\\\\xED\\\\xA0\\\\x80\""},                      // a surrogate
      {"\\x81", "\"\\\\x81\""},  // what the display of code page 932 writes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quote(c.text), c.json);
  }
}

TEST(Json, ObjectsAndArraysKeepTheirOrder) {
  EXPECT_EQ(Object().str(), "{}");
  EXPECT_EQ(Object()
                .string("event", "check")
                .number("state", -1)
                .raw("rows", string_array({"a", ""}))
                .raw("list", array({"1", "{}"}))
                .raw("none", string_array({}))
                .str(),
            "{\"event\":\"check\",\"state\":-1,\"rows\":[\"a\",\"\"],\"list\":[1,{}],\"none\":[]}");
}

}  // namespace
}  // namespace penmap::util::json
