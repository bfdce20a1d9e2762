#include "conversion/batch.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "conversion/line_converter.h"
#include "definitions/tables_testing.h"
#include "errors/error.h"
#include "messages/samples.h"

namespace penmap {
namespace {

// Lines of every kind, short and long, records and lines that pass through.
std::vector<std::string> drawing_lines(std::size_t n) {
  const std::string kinds[] = {
      "/\t 1.5 2 3 4 1 7 0 0 2",
      "@ 1 2 3 0 360 1 3 0 0 9",
      "#\t 1 2 3 4 1 1 0 0 0 7 1",
      "N 1 2 3 4 5  5",
      "<L\t 970.584 720.784 6 1 0  5",
      "/ 1." + std::string(70, '0') + " 2 3 4 1 3 0 0 5",  // too long for the short way
      "text " + std::string(messages::kSampleA) + " passes",
      "",
      "< 1 2",
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < n; ++i) lines.push_back(kinds[i % std::size(kinds)]);
  return lines;
}

// The written form of lines converted one after the other.
std::string converted_one_by_one(const std::vector<std::string>& lines, Direction mode,
                                 const PairTables& tables) {
  text::FieldViews fields;
  std::string buffer, out;
  for (const std::string& line : lines) {
    out += converted_line(line, fields, mode, tables, buffer);
    out += "\r\n";
  }
  return out;
}

struct Written {
  std::string bytes;
  int error = 0;
  std::size_t error_line = 0;
};

// What a caller writes of batch: parts in order up to the first error.
Written written_of(const ConversionBatch& batch) {
  Written w;
  for (std::size_t k = 0; k < batch.part_count(); ++k) {
    const ConversionBatch::Part& part = batch.part(k);
    w.bytes += part.written();
    if (part.error) {
      w.error_line = part.error_line;
      try {
        std::rethrow_exception(part.error);
      } catch (const Error& e) {
        w.error = e.number();
      }
      break;
    }
  }
  return w;
}

void fill(ConversionBatch& batch, const std::vector<std::string>& lines) {
  batch.clear();
  for (const std::string& line : lines) batch.add(line);
}

TEST(BatchConverter, WritesWhatLineByLineConversionWrites) {
  const PairTables tables = default_tables();
  const std::vector<std::string> lines = drawing_lines(2 * ConversionBatch::kPartLines + 300);
  for (unsigned workers : {0u, 1u, 3u}) {
    for (const Direction mode : kDirections) {
      BatchConverter converter(mode, tables, workers);
      ConversionBatch batch;
      fill(batch, lines);
      converter.start(batch);
      converter.wait(batch);
      EXPECT_EQ(batch.part_count(), 3u);
      const Written w = written_of(batch);
      EXPECT_EQ(w.error, 0);
      EXPECT_EQ(w.bytes, converted_one_by_one(lines, mode, tables))
          << workers << " workers, mode " << direction_number(mode);
    }
  }
}

TEST(BatchConverter, StopsAtTheFirstErrorInLineOrder) {
  const PairTables tables = default_tables();
  std::string many;
  for (int i = 0; i < 101; ++i) many += " f";
  struct Case {
    std::size_t line;
    std::string text;
    int error;
  } cases[] = {
      {0, "/ 1 2 3 4 5 32768 6 7 9", err::kOverflow},
      {ConversionBatch::kPartLines + 5, "# 1 2 3 4 5 1 7 8 9 -32769 0", err::kOverflow},
      {ConversionBatch::kPartLines - 1, "<" + many, err::kSubscript},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = drawing_lines(3 * ConversionBatch::kPartLines);
    lines[c.line] = c.text;
    // A later error, in a later part: never the one reported.
    lines[2 * ConversionBatch::kPartLines + 7] = "N 1 2 3 4 5 99999";
    for (unsigned workers : {0u, 3u}) {
      BatchConverter converter(Direction::kColourToWidth, tables, workers);
      ConversionBatch batch;
      fill(batch, lines);
      converter.start(batch);
      converter.wait(batch);
      const Written w = written_of(batch);
      EXPECT_EQ(w.error, c.error) << c.text;
      EXPECT_EQ(w.error_line, c.line) << c.text;
      const std::vector<std::string> before(lines.begin(),
                                            lines.begin() + static_cast<std::ptrdiff_t>(c.line));
      EXPECT_EQ(w.bytes, converted_one_by_one(before, Direction::kColourToWidth, tables)) << c.text;
    }
  }
}

TEST(BatchConverter, TwoBatchesInFlightAndReuse) {
  const PairTables tables = default_tables();
  const std::vector<std::string> a = drawing_lines(ConversionBatch::kPartLines * 5 / 2);
  std::vector<std::string> b = drawing_lines(7);
  b[3] = "N 1 2 3 4 5 99999";
  std::array<ConversionBatch, 2> batches;
  BatchConverter converter(Direction::kColourToWidth, tables, 2);
  for (int round = 0; round < 3; ++round) {
    fill(batches[0], a);
    fill(batches[1], b);
    converter.start(batches[0]);
    converter.start(batches[1]);
    converter.wait(batches[1]);
    converter.wait(batches[0]);
    EXPECT_EQ(written_of(batches[0]).bytes,
              converted_one_by_one(a, Direction::kColourToWidth, tables));
    const Written wb = written_of(batches[1]);
    EXPECT_EQ(wb.error, err::kOverflow);
    EXPECT_EQ(wb.error_line, 3u);
  }
}

TEST(BatchConverter, EndsWithABatchNotWaitedFor) {
  const PairTables tables = default_tables();
  std::array<ConversionBatch, 1> batches;
  fill(batches[0], drawing_lines(4 * ConversionBatch::kPartLines));
  {
    BatchConverter converter(Direction::kColourToWidth, tables, 3);
    converter.start(batches[0]);
  }
  SUCCEED();
}

}  // namespace
}  // namespace penmap
