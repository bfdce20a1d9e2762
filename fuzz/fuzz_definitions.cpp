// The definition loader over arbitrary content. pair_of_line: only errors 6 and 9, and a
// pair exactly when the line cut at its first "!" keeps 3 bytes or more in exactly two
// fields. The loader: the rows of those pairs in file order (past 256 the last row is
// overwritten), the first error of a line (about the file at that line), or row_count 0 when
// there is no pair; rows past the count untouched; the file let go once read; a missing
// file's open error, with nothing read and nothing left open; a byte-order mark before the
// first line passed over. penmap-check's reading of the same content: the same error, pairs
// and rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check.h"
#include "definitions/loader.h"
#include "errors/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "platform/file_service_wrapper.h"
#include "platform/memory/memory_file_service.h"
#include "text/strings.h"
#include "text/text_file.h"

namespace {

using penmap::Error;
using penmap::platform::File;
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

// Counts the files open through it, so that a load can be seen to let its file go.
class CountingFiles : public penmap::platform::FileServiceWrapper {
 public:
  using FileServiceWrapper::FileServiceWrapper;
  std::unique_ptr<File> open(std::string_view name, penmap::platform::OpenKind kind) override {
    return std::make_unique<Counted>(target().open(name, kind), open_);
  }
  int open_files() const { return open_; }

 private:
  class Counted : public File {
   public:
    Counted(std::unique_ptr<File> file, int& open) : file_(std::move(file)), open_(open) {
      ++open_;
    }
    ~Counted() override { --open_; }
    std::uint64_t size() override { return file_->size(); }
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
      return file_->read_at(offset, buffer, n);
    }
    void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
      file_->write_at(offset, data, n);
    }
    void sync() override { file_->sync(); }
    std::string version() override { return file_->version(); }

   private:
    std::unique_ptr<File> file_;
    int& open_;
  };
  int open_ = 0;
};

// A load's error is about the definition file, at the line it stopped on.
void check_about(const penmap::ErrorSubject& about, std::string_view file, int line) {
  FUZZ_CHECK(about.role == penmap::FileRole::kDefinition);
  FUZZ_CHECK(about.file == file);
  FUZZ_CHECK(about.line == line);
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
  int expected_line = 0;
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < model.lines.size(); ++i) {
    std::string_view line = model.lines[i];
    // An editor's UTF-8 byte-order mark before the first line is no part of it.
    if (i == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    const LineResult r = expected_of_line(line);
    if (r.error != 0) {
      expected_error = r.error;
      expected_line = static_cast<int>(i) + 1;
      break;
    }
    if (r.pair) pairs.push_back(*r.pair);
  }
  if (expected_error == 0 && model.too_long) {
    expected_error = penmap::err::kStringTooLong;
    expected_line = static_cast<int>(model.lines.size()) + 1;
  }

  penmap::platform::MemoryFileService fs;
  fs.set_bytes("user.def", content);
  CountingFiles counting(fs);
  penmap::text::TextFiles files(counting);
  penmap::LoadSteps untold;
  const penmap::PairTables before = marked_tables();
  penmap::PairTables tables = before;

  // Odd inputs first name a missing file: its open's error, and nothing is read.
  if (size % 2 == 1) {
    int missing = 0;
    try {
      penmap::open_definition_file("missing.def", files);
    } catch (const Error& e) {
      missing = e.number();
      check_about(e.subject(), "missing.def", 0);
    }
    FUZZ_CHECK(missing == penmap::err::kFileNotFound);
    FUZZ_CHECK(counting.open_files() == 0);
    FUZZ_CHECK(tables.row_count == before.row_count);
  }
  int error = 0;
  penmap::ErrorSubject about;
  {
    penmap::text::Reader in = penmap::open_definition_file("user.def", files);
    try {
      penmap::read_pairs(tables, in, untold);
    } catch (const Error& e) {
      error = e.number();
      about = e.subject();
    }
    // A load that reads its file to the end lets it go; after an error its reader does.
    if (error == 0) FUZZ_CHECK(counting.open_files() == 0);
  }
  FUZZ_CHECK(counting.open_files() == 0);
  FUZZ_CHECK(error == expected_error);
  if (error != 0) check_about(about, "user.def", expected_line);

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
