// The definition loader over arbitrary content. pair_of_line: only errors 6 and 9, and a
// pair exactly when the line cut at its first "!" keeps 3 bytes or more in exactly two
// fields. The loader: the rows of those pairs in file order (past 256 the last row is
// overwritten), the first error of a line, or row_count 0 when there is no pair; rows
// past the count untouched; a missing file's open error, with nothing
// read; a byte-order mark before the first line passed over. penmap-check's reading of the
// same content: the same error, pairs and rows.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check.h"
#include "definitions/loader.h"
#include "errors/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "platform/memory/memory_file_service.h"
#include "text/strings.h"
#include "text/text_file.h"

namespace {

using penmap::Error;
using Pair = std::pair<std::int16_t, std::int16_t>;

// What a line gives: a pair, nothing, or an error number.
struct LineResult {
  std::optional<Pair> pair;
  int error = 0;
};

std::optional<std::int16_t> number_of(std::string_view field, int& error) {
  try {
    return penmap::text::to_integer(penmap::text::numeric_value(field));
  } catch (const Error& e) {
    error = e.number();
    return std::nullopt;
  }
}

LineResult expected_of_line(std::string_view line) {
  LineResult r;
  const std::size_t bang = line.find('!');
  if (bang != line.npos) {
    // A position past 32,767 does not fit the 16-bit result of the search.
    if (bang + 1 > penmap::fuzz::kLineLimit) return {std::nullopt, penmap::err::kOverflow};
    line = line.substr(0, bang);
  }
  if (line.size() < 3) return r;
  if (line.size() > penmap::fuzz::kLineLimit) return {std::nullopt, penmap::err::kOverflow};
  const std::vector<std::string_view> fields = penmap::fuzz::runs(line, 101);
  if (fields.size() > 100) return {std::nullopt, penmap::err::kSubscript};
  if (fields.size() != 2) return r;
  const auto colour = number_of(fields[0], r.error);
  if (!colour) return r;
  const auto width = number_of(fields[1], r.error);
  if (!width) return r;
  r.pair = Pair{*colour, *width};
  return r;
}

void check_pair_of_line(std::string_view line, penmap::text::FieldArray& fields) {
  const LineResult expected = expected_of_line(line);
  const penmap::LineReading reading = penmap::pair_of_line(line, fields);
  LineResult got;
  if (reading.kind == penmap::LineKind::kError) got.error = reading.error;
  if (reading.kind == penmap::LineKind::kPair) got.pair = Pair{reading.colour, reading.width};
  FUZZ_CHECK(got.error == 0 || got.error == penmap::err::kOverflow ||
             got.error == penmap::err::kSubscript);
  FUZZ_CHECK(got.error == expected.error);
  FUZZ_CHECK(got.pair == expected.pair);
}

constexpr std::int16_t kMarkA = 12345;
constexpr std::int16_t kMarkB = -4321;

penmap::PairTables marked_tables() {
  penmap::PairTables t;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const auto v = static_cast<std::int16_t>(r);
    t.rows[r] = {.colour = static_cast<std::int16_t>(kMarkA - v),
                 .width = static_cast<std::int16_t>(kMarkB + v)};
  }
  t.row_count = 77;
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content = penmap::fuzz::grown_input(data, size);
  const penmap::fuzz::ReadModel model = penmap::fuzz::read_model(content);

  // The whole content as one line; the lines one by one meet pair_of_line inside the loader.
  penmap::text::FieldArray fields;
  check_pair_of_line(content, fields);

  // What the loader should give: the first line error, else the error of an over-long line,
  // else the pairs.
  int expected_error = 0;
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < model.lines.size(); ++i) {
    std::string_view line = model.lines[i];
    // An editor's UTF-8 byte-order mark before the first line is no part of it.
    if (i == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    const LineResult r = expected_of_line(line);
    if (r.error != 0) {
      expected_error = r.error;
      break;
    }
    if (r.pair) pairs.push_back(*r.pair);
  }
  if (expected_error == 0 && model.too_long) expected_error = penmap::err::kStringTooLong;

  penmap::platform::MemoryFileService fs;
  fs.set_bytes("user.def", content);
  penmap::text::TextFiles files(fs);
  penmap::LoadSteps untold;
  const penmap::PairTables before = marked_tables();
  penmap::PairTables tables = before;

  // Odd inputs first name a missing file: its open's error, and nothing is read.
  if (size % 2 == 1) {
    FUZZ_CHECK(penmap::open_definition_file("missing.def", files, untold) ==
               penmap::err::kFileNotFound);
    FUZZ_CHECK(!files.is_open(1));
    FUZZ_CHECK(tables.row_count == before.row_count);
  }
  FUZZ_CHECK(penmap::open_definition_file("user.def", files, untold) == 0);
  int error = 0;
  try {
    penmap::read_pairs(tables, files, untold);
  } catch (const Error& e) {
    error = e.number();
  }
  FUZZ_CHECK(error == expected_error);

  // The check reads the same content to the same end, pairs and rows.
  penmap::platform::MemoryFileService check_fs;
  check_fs.set_bytes("user.def", content);
  const penmap::check::Report report = penmap::check::check_file(check_fs, "user.def");
  FUZZ_CHECK(report.error == error);
  if (error == 0) {
    FUZZ_CHECK(report.tables.row_count == tables.row_count);
    for (std::size_t i = 0; i < report.tables.pairs().size(); ++i) {
      FUZZ_CHECK(report.tables.rows[i] == tables.rows[i]);
    }
    const int status = report.exit_status();
    FUZZ_CHECK(tables.row_count == 0 ? status == 1
                                     : status == 0 || status == penmap::check::kFindingsStatus);
  }
  if (error != 0) return 0;
  FUZZ_CHECK(!files.is_open(1));
  if (pairs.empty()) {
    FUZZ_CHECK(tables.row_count == 0);
    return 0;
  }
  const std::size_t count = pairs.size() < 256 ? pairs.size() : 256;
  FUZZ_CHECK(tables.row_count == static_cast<std::int16_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    // Past the limit every further pair lands in the last row.
    const Pair& p = i + 1 < 256 ? pairs[i] : pairs.back();
    FUZZ_CHECK(tables.rows[i].colour == p.first);
    FUZZ_CHECK(tables.rows[i].width == p.second);
  }
  for (std::size_t i = count; i < tables.rows.size(); ++i) {
    FUZZ_CHECK(tables.rows[i] == before.rows[i]);
  }
  return 0;
}
