#include "definitions/loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/default_file.h"
#include "messages/samples.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"
#include "testing/raised.h"

namespace penmap {
namespace {

using ReadPair = std::optional<std::pair<std::int16_t, std::int16_t>>;

ReadPair pair_of(const LineReading& r) {
  if (r.kind != LineKind::kPair) return std::nullopt;
  return std::pair<std::int16_t, std::int16_t>{r.colour, r.width};
}

TEST(PairOfLine, Classification) {
  using K = LineKind;
  struct Case {
    std::string line;
    ReadPair pair;
    LineKind kind;
    int field_count;
  } cases[] = {
      {"    7           1       !" + std::string(messages::kSampleWater),
       std::pair<std::int16_t, std::int16_t>{7, 1}, K::kPair, 2},
      {"8\t2 ! comment", std::pair<std::int16_t, std::int16_t>{8, 2}, K::kPair, 2},
      {"8 \x01\x1f 2", std::pair<std::int16_t, std::int16_t>{8, 2}, K::kPair,
       2},  // control bytes separate
      {"!8 2", std::nullopt, K::kShort, 0},
      {"8,2", std::nullopt, K::kOneField, 1},
      {"8 2 9", std::nullopt, K::kManyFields, 3},
      {"4 4 4 4", std::nullopt, K::kManyFields, 4},
      {"ab cd", std::pair<std::int16_t, std::int16_t>{0, 0}, K::kPair, 2},
      {"1.5 2.5", std::pair<std::int16_t, std::int16_t>{2, 2}, K::kPair, 2},
      {"&H10 3", std::pair<std::int16_t, std::int16_t>{16, 3}, K::kPair, 2},
      {"-7 &o17", std::pair<std::int16_t, std::int16_t>{-7, 15}, K::kPair, 2},
      {"8" + std::string(messages::kSampleFullWidthBlank) + "2", std::nullopt, K::kOneField,
       1},  // the full-width blank is no separator
      {"1 2", std::pair<std::int16_t, std::int16_t>{1, 2}, K::kPair, 2},
      {"12", std::nullopt, K::kShort, 0},      // shorter than 3 bytes
      {"1 !2 3", std::nullopt, K::kShort, 0},  // "1 " is too short once the comment is cut
      {"1 2!", std::pair<std::int16_t, std::int16_t>{1, 2}, K::kPair, 2},
      {" \t  ! 1 2", std::nullopt, K::kNoField, 0},
      {"", std::nullopt, K::kShort, 0},
  };
  text::FieldArray fields;
  for (const auto& c : cases) {
    const LineReading r = pair_of_line(c.line, fields);
    EXPECT_EQ(pair_of(r), c.pair) << c.line;
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.field_count, c.field_count) << c.line;
    EXPECT_EQ(r.kept, c.line.substr(0, c.line.find('!'))) << c.line;
  }
}

TEST(PairOfLine, Errors) {
  std::string many = "1";
  for (int i = 0; i < 100; ++i) many += " 1";
  struct Case {
    std::string line;
    int error;
    int field;
  } cases[] = {{"32768 1", err::kOverflow, 1},
               {"1 -32768.6", err::kOverflow, 2},
               {many, err::kSubscript, 0}};
  text::FieldArray fields;
  for (const auto& c : cases) {
    const LineReading r = pair_of_line(c.line, fields);
    EXPECT_EQ(r.kind, LineKind::kError) << c.line;
    EXPECT_EQ(r.error, c.error) << c.line;
    EXPECT_EQ(r.error_field, c.field) << c.line;
  }
  EXPECT_EQ(pair_of(pair_of_line("32767.4 -32768.4", fields)),
            (std::pair<std::int16_t, std::int16_t>{32767, -32768}));
}

// What a load told, one entry a call: "step 3".
class RecordedSteps final : public LoadSteps {
 public:
  void step(LoadStep step) override { told.push_back("step " + std::to_string(int(step))); }
  std::vector<std::string> told;
};

class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() : files_(faulty_) {}

  // Loads name as load_table does; returns what it raised, {} when the file was read.
  Raised load(const std::string& name) {
    steps_.told.clear();
    return raised([&] {
      text::Reader in = open_definition_file(name, files_);
      read_pairs(tables_, in, steps_);
    });
  }
  // Rows from .. to, numbered from 1 as the check numbers them.
  std::vector<std::pair<int, int>> rows(int from, int to) const {
    std::vector<std::pair<int, int>> out;
    for (int r = from; r <= to; ++r) {
      const Pair& pair = tables_.rows[static_cast<std::size_t>(r - 1)];
      out.emplace_back(pair.colour, pair.width);
    }
    return out;
  }

  platform::MemoryFileService fs_;
  platform::FaultyFileService faulty_{fs_};
  text::TextFiles files_;
  RecordedSteps steps_;
  PairTables tables_;
};

TEST_F(LoaderTest, TheDefaultFileGivesItsSixPairs) {
  const std::string written = default_definition_bytes(kDefaultDefFile);
  EXPECT_EQ(written.size(), 720u);
  fs_.set_bytes(std::string(kDefaultDefFile), written);
  EXPECT_EQ(load(std::string(kDefaultDefFile)), Raised{});
  EXPECT_EQ(rows(1, tables_.row_count),
            (std::vector<std::pair<int, int>>{{7, 1}, {3, 2}, {2, 3}, {1, 4}, {5, 5}, {6, 6}}));
}

TEST_F(LoaderTest, LaterPairsOverwriteRow256) {
  std::string content;
  for (int i = 1; i <= 300; ++i) content += std::to_string(i) + " " + std::to_string(-i) + "\r\n";
  fs_.set_bytes("big.def", content);
  EXPECT_EQ(load("big.def"), Raised{});
  EXPECT_EQ(tables_.row_count, 256);
  EXPECT_EQ(rows(255, 256), (std::vector<std::pair<int, int>>{{255, -255}, {300, -300}}));
}

TEST_F(LoaderTest, ReloadKeepsStaleRowsAboveTheCount) {
  fs_.set_bytes("six.def", "1 1\r\n2 2\r\n3 3\r\n4 4\r\n5 5\r\n6 6\r\n");
  fs_.set_bytes("two.def", "7 1\n7 3\r\n9 9");  // a lone LF does not end a line
  load("six.def");
  load("two.def");
  EXPECT_EQ(tables_.row_count, 1);
  EXPECT_EQ(rows(1, 3), (std::vector<std::pair<int, int>>{{9, 9}, {2, 2}, {3, 3}}));
  fs_.set_bytes("two.def", "7 1\r\n7 3\r\n");
  load("two.def");
  EXPECT_EQ(rows(1, 3), (std::vector<std::pair<int, int>>{{7, 1}, {7, 3}, {3, 3}}));
}

TEST_F(LoaderTest, LineFeedsOnlyFileIsOneLine) {
  fs_.set_bytes("lf.def", "7\n1\n! rest\n3 4\n");
  EXPECT_EQ(load("lf.def"), Raised{});
  EXPECT_EQ(tables_.row_count, 1);
  EXPECT_EQ(rows(1, 1), (std::vector<std::pair<int, int>>{{7, 1}}));
}

// An editor's UTF-8 byte-order mark before the first line is no part of its first number;
// the same bytes anywhere else are read as any bytes.
TEST_F(LoaderTest, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  struct Case {
    std::string name, content;
    std::vector<std::pair<int, int>> rows;
  } cases[] = {
      {"before the first pair",
       "\xEF\xBB\xBF"
       "7 1\r\n3 2\r\n",
       {{7, 1}, {3, 2}}},
      {"before a comment line", "\xEF\xBB\xBF! a\r\n7 1\r\n", {{7, 1}}},
      {"on a line of its own", "\xEF\xBB\xBF\r\n7 1\r\n", {{7, 1}}},
      {"twice: the second is the number's",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "7 1\r\n",
       {{0, 1}}},
      {"before the second line",
       "7 1\r\n\xEF\xBB\xBF"
       "3 2\r\n",
       {{7, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs_.set_bytes("bom.def", c.content);
    EXPECT_EQ(load("bom.def"), Raised{});
    EXPECT_EQ(rows(1, tables_.row_count), c.rows);
  }
}

// A file that cannot be opened gives the open's error about it as a definition file; nothing
// is read and the tables stay.
TEST_F(LoaderTest, AnUnreadableFileGivesTheOpensError) {
  fs_.set_bytes("mine.def", "1 2\r\n");
  EXPECT_EQ(load("mine.def"), Raised{});
  fs_.set_bytes("locked.def", "3 4\r\n");
  faulty_.deny("locked.def");
  // An empty or malformed name, a missing file, one another program denies reading.
  for (const auto& [name, error] : {std::pair<std::string, int>{"", err::kBadFileName},
                                    {"bad*name.def", err::kBadFileName},
                                    {"missing.def", err::kFileNotFound},
                                    {"locked.def", err::kAccessDenied}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load(name), (Raised(error, FileRole::kDefinition, name)));
    EXPECT_TRUE(steps_.told.empty());
    EXPECT_EQ(rows(1, tables_.row_count), (std::vector<std::pair<int, int>>{{1, 2}}));
  }
}

// A file without a pair is read to its end like any other: row_count 0.
TEST_F(LoaderTest, NoPairLeavesTheCountAtZero) {
  fs_.set_bytes("six.def", "1 1\r\n2 2\r\n3 3\r\n4 4\r\n5 5\r\n6 6\r\n");
  for (std::string content : {"", "\x1a", "! only a comment\r\n", "4 4 4 4\r\n8,2\r\n"}) {
    load("six.def");
    fs_.set_bytes("bad.def", content);
    EXPECT_EQ(load("bad.def"), Raised{});
    EXPECT_EQ(tables_.row_count, 0);
  }
}

// The steps the error report shows: a step 4 before each line is read, step 5 at the close.
TEST_F(LoaderTest, TellsItsSteps) {
  fs_.set_bytes("two.def", "7 1\r\n! note\r\n");
  EXPECT_EQ(load("two.def"), Raised{});
  EXPECT_EQ(steps_.told, (std::vector<std::string>{"step 3", "step 4", "step 4", "step 5"}));
}

// A line's error, the line's own (6, 9) or the reader's (15), stops the load after its
// step 4, about the file and that line; the rows before it are stored.
TEST_F(LoaderTest, ALinesErrorIsAboutItsLine) {
  std::string many = "1";
  for (int i = 0; i < 100; ++i) many += " 1";
  struct Case {
    const char* what;
    std::string content;
    int error, line;
  } cases[] = {
      {"overflow", "7 1\r\n1 99999\r\n3 2\r\n", err::kOverflow, 2},
      {"too many fields", "7 1\r\n! c\r\n" + many + "\r\n", err::kSubscript, 3},
      {"after a byte-order mark",
       "\xEF\xBB\xBF"
       "99999 1\r\n",
       err::kOverflow, 1},
      {"a line over 32,767 bytes", "7 1\r\n" + std::string(32768, '1') + "\r\n",
       err::kStringTooLong, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs_.set_bytes("bad.def", c.content);
    EXPECT_EQ(load("bad.def"), (Raised(c.error, FileRole::kDefinition, "bad.def", c.line)));
    std::vector<std::string> told{"step 3"};
    told.resize(static_cast<std::size_t>(c.line) + 1, "step 4");
    EXPECT_EQ(steps_.told, told);
    if (c.line > 1) {
      EXPECT_EQ(rows(1, 1), (std::vector<std::pair<int, int>>{{7, 1}}));
    }
  }
}

}  // namespace
}  // namespace penmap
