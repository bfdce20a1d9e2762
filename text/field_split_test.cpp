/*
 * Runs the std::string form of split_fields on whole lines and compares slots 1..count with the
 * expected fields. Slots are filled with a marker or an earlier split first, so a slot that was
 * wrongly written, or wrongly cleared, shows. The two limit tests also catch the Error and check
 * what the array holds after it.
 */
#include "text/field_split.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "messages/samples.h"

namespace penmap::text {
namespace {

std::vector<std::string> fields_of(const FieldArray& fields, std::int16_t count) {
  // Skips slot 0. A count above the last split's also returns what older splits left.
  return {fields.begin() + 1, fields.begin() + 1 + count};
}

TEST(SplitFields, FieldsAreTheRunsOfBytesAboveBlank) {
  const std::string kHyouBlankJun(messages::kSampleHyouBlankJun);
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  // The explicit length 8 keeps the NUL in the string, and the literal is broken after \x01
  // because the b would otherwise join the hex escape.
  const Case cases[] = {
      {"  a\tb   c  ", {"a", "b", "c"}},
      {" \t \t", {}},
      {"/", {"/"}},
      {"12 ! word", {"12", "!", "word"}},
      {std::string("a\x01"
                   "b\r\nc\0d",
                   8),
       {"a", "b", "c", "d"}},
      {"\x7f\x80\xff", {"\x7f\x80\xff"}},  // bytes above 0x7e are field bytes, whatever they are
      // A full-width blank (0x81 0x40) is part of the field.
      {kHyouBlankJun, {kHyouBlankJun}},
      {"\"a,b\" 'c'", {"\"a,b\"", "'c'"}},
  };
  for (const Case& c : cases) {
    FieldArray fields;
    fields.fill("old");
    std::int16_t count = -1;
    split_fields(c.line, fields, count);
    EXPECT_EQ(fields_of(fields, count), c.fields) << c.line;
    EXPECT_EQ(fields[0], "old");
    EXPECT_EQ(fields[static_cast<std::size_t>(count) + 1], "old");
  }
}

TEST(SplitFields, SlotsAboveTheCountKeepEarlierFields) {
  FieldArray fields;
  std::int16_t count = 0;
  split_fields("1 2 3 4 5", fields, count);
  split_fields("x y", fields, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(fields_of(fields, 5), (std::vector<std::string>{"x", "y", "3", "4", "5"}));
}

TEST(SplitFields, HundredFieldsFitAndTheHundredAndFirstIsASubscriptError) {
  std::string line;
  for (int i = 1; i <= 100; ++i) line += std::to_string(i) + " ";
  FieldArray fields;
  std::int16_t count = 0;
  split_fields(line, fields, count);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(fields[1], "1");
  EXPECT_EQ(fields[100], "100");

  // Clears the 100 left by the first split, so finding it again proves the failing call stored it
  // before throwing.
  fields.fill("");
  line += "101";
  try {
    split_fields(line, fields, count);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kSubscript);
  }
  EXPECT_EQ(fields[100], "100");
}

TEST(SplitFields, LineOver32767BytesIsOverflowBeforeAnyField) {
  FieldArray fields;
  fields.fill("old");
  std::int16_t count = 7;
  split_fields(std::string(32767, 'x'), fields, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fields[1].size(), 32767u);

  fields.fill("old");
  try {
    // 2 + 32766 = 32768 bytes, one over the limit; slot 1 would hold "a" had splitting begun
    // before the length check.
    split_fields("a " + std::string(32766, 'x'), fields, count);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kOverflow);
  }
  EXPECT_EQ(fields[1], "old");
}

}  // namespace
}  // namespace penmap::text
