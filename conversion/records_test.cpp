#include "conversion/records.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/line_converter.h"
#include "definitions/tables_testing.h"
#include "errors/error.h"
#include "messages/samples.h"

namespace penmap {
namespace {

// line converted in direction 1, and whether it was rebuilt (else it is line itself).
struct Converted {
  std::string written;
  bool rebuilt;
};
Converted convert(std::string_view line, const PairTables& tables) {
  text::FieldViews fields;
  std::string buffer;
  const std::string_view written =
      converted_line(line, fields, Direction::kColourToWidth, tables, buffer);
  return {std::string(written), written.data() != line.data()};
}

// The mark needs no separator after it, so "#x" and a bare "@" already count as records. A blank
// or tab before the mark makes that the first byte, and the line passes through.
TEST(RecordKind, ByFirstBytes) {
  struct Case {
    std::string_view line;
    RecordKind kind;
  } cases[] = {
      {"/\t1", RecordKind::kSlash},     {"@", RecordKind::kAt},
      {"#x", RecordKind::kHash},        {"N 1", RecordKind::kN},
      {"<L\t1", RecordKind::kLessL},    {"<A 1", RecordKind::kPassThrough},
      {"<", RecordKind::kPassThrough},  {"n 1", RecordKind::kPassThrough},
      {" /", RecordKind::kPassThrough}, {"\t/", RecordKind::kPassThrough},
      {"", RecordKind::kPassThrough},   {"l", RecordKind::kPassThrough},
  };
  for (const auto& c : cases) EXPECT_EQ(record_kind(c.line), c.kind) << c.line;
}

// Every number in the written form, through each length of digits: a blank, "-" for a
// negative one, the digits; after a layout's own blank a width has a second blank unless it
// is negative.
TEST(NumberForm, EveryNumber) {
  for (int v = -32768; v <= 32767; ++v) {
    const std::string digits = std::to_string(v < 0 ? -v : v);
    const std::string form = (v < 0 ? " -" : " ") + digits;
    char out[16];
    ASSERT_EQ(std::string(out, put_number(out, v)), form) << v;
    ASSERT_EQ(std::string(out, put_width(out, kSlashLayout, v)), form) << v;
    ASSERT_EQ(std::string(out, put_width(out, kNLayout, v)), (v < 0 ? " -" : "  ") + digits) << v;
  }
}

// Direction 1 with the default table: colour 7 gives width 1, colour 2 width 3.
TEST(ConvertedLine, WrittenForms) {
  const PairTables tables = default_tables();
  const std::string kLine(messages::kSampleLine);
  struct Case {
    std::string line;
    std::string written;
  } cases[] = {
      // each kind at its exact field count
      {"/ 10 20 30 40 1 7 0 0 2", "/\t 10 20 30 40 1 7 0 0 1"},
      {"@ a b c d e 1 2 f g 9", "@\t a b c d e 1 2 f g 3"},
      {"# a b c d 1 7 e f g 9 h", "#\t a b c d 1 7 e f g 1 h"},
      {"N a b 7 c d 2", "N\t a b 7 c d  1"},
      {"<L a b 2 c d 9", "<L\t a b 2 c d  3"},
      // separators of any kind become single blanks; the marker token loses its tail
      {"/  10\t\t20   30 40 1 3 0 0 9  ", "/\t 10 20 30 40 1 3 0 0 2"},
      {"/x 1 2 3 4 5 7 6 7 8", "/\t 1 2 3 4 5 7 6 7 1"},
      // one field fewer or more passes through
      {"/ 1 2 3 4 5 7 6 7", "/ 1 2 3 4 5 7 6 7"},
      {"/ 1 2 3 4 5 7 6 7 8 9", "/ 1 2 3 4 5 7 6 7 8 9"},
      {"<L a b 7 c d", "<L a b 7 c d"},
      {"<L a b 7 c d 2 3", "<L a b 7 c d 2 3"},
      {"N a b 7 c d", "N a b 7 c d"},
      {"@ a b c d e 1 2 f g", "@ a b c d e 1 2 f g"},
      {"# a b c d 1 7 e f g 9", "# a b c d 1 7 e f g 9"},
      // fractions and text in the number fields
      {"/ 1 2 3 4 5 7.5 6 7 2.5", "/\t 1 2 3 4 5 8 6 7 2"},
      {"/ 1 2 3 4 5 x 6 7 y", "/\t 1 2 3 4 5 0 6 7 0"},
      {"/ 1 2 3 4 5 9 6 7 -4", "/\t 1 2 3 4 5 9 6 7 -4"},
      {"N a b -1 c d -2", "N\t a b -1 c d -2"},
      {"/ 1 2 3 4 5 -3 6 7 8", "/\t 1 2 3 4 5 -3 6 7 8"},
      // Shift-JIS text in carried fields is untouched
      {"N " + kLine + " b 7 c d 2", "N\t " + kLine + " b 7 c d  1"},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(c.line, tables).written, c.written) << c.line;
}

TEST(ConvertedLine, PassThroughLinesComeBackThemselves) {
  const PairTables tables = default_tables();
  const std::string lines[] = {"",
                               "   ",
                               " / 1 2 3 4 5 7 6 7 8",
                               "n a b 7 c d 2",
                               "<A a b 7 c d 2",
                               "<",
                               "ch 1 2 " + std::string(messages::kSampleLineWidth) + "\r"};
  for (std::string_view line : lines) {
    const Converted c = convert(line, tables);
    EXPECT_FALSE(c.rebuilt) << line;
    EXPECT_EQ(c.written, line);
  }
}

TEST(ConvertedLine, ErrorsOfTheRecordLine) {
  const PairTables tables = default_tables();
  std::string many = "<";
  for (int i = 0; i < 101; ++i) many += " x";
  struct Case {
    std::string line;
    int error;
  } cases[] = {
      {"/ 1 2 3 4 5 32768 6 7 8", err::kOverflow},
      {"/ 1 2 3 4 5 7 6 7 -32769", err::kOverflow},
      {many, err::kSubscript},  // a "<" line is split too
      {"/" + many.substr(1), err::kSubscript},
  };
  for (const auto& c : cases) {
    try {
      convert(c.line, tables);
      ADD_FAILURE() << "no error for " << c.line;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.error) << c.line;
    }
  }
}

}  // namespace
}  // namespace penmap
