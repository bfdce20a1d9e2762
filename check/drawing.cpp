/*
 * Reads a drawing as the conversion would, without writing it, and counts the records that would
 * change, those without a counterpart, and where the conversion would stop. check_drawing checks
 * the definitions and settles the direction first, and opens the drawing only if the definitions
 * are usable. read_drawing then takes it in batches and passes each line to take_line, which adds
 * to the shared report and raises any error that ends the reading.
 */
#include "check/drawing.h"

#include <memory>

#include "check/input_file.h"
#include "conversion/line_converter.h"
#include "conversion/records.h"
#include "errors/error.h"
#include "text/dat_get.h"
#include "text/strings.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

// Read as the record loop reads: a batch of lines at a time.
constexpr std::size_t kBatchLines = 8192;
constexpr std::size_t kBatchBytes = 512 * 1024;

// The counterpart of each key, looked up once with NOSET.
class Counterparts {
 public:
  Counterparts(std::int16_t direction, const PairTables& tables)
      : direction_(direction), tables_(tables) {}
  std::int16_t of(std::int16_t key) {
    // Moves -32768..32767 to 0..65535, so that key -1 is entry 32767 and negative keys need no
    // case of their own.
    Entry& e = entries_[static_cast<std::size_t>(key + 32768)];
    if (!e.known) e = {NOSET(key, direction_, tables_), true};
    return e.counterpart;
  }

 private:
  struct Entry {
    std::int16_t counterpart = -1;
    // A flag of its own, because a negative counterpart can be a real answer and could not mark an
    // entry as not yet looked up.
    bool known = false;
  };
  std::int16_t direction_;
  const PairTables& tables_;
  std::vector<Entry> entries_ = std::vector<Entry>(65536);
};

// The field of a record whose number is out of range: the colour is read first.
int overflowing_field(const text::FieldViews& fields, const Layout& layout) {
  try {
    text::integer_value(fields[static_cast<std::size_t>(layout.colour_field)]);
  } catch (const Error&) {
    return 1;
  }
  return 2;
}

// One line as the conversion takes it. Raises the error the conversion stops with.
void take_line(DrawingReport& report, std::string_view line, std::uint64_t number,
               text::FieldViews& fields, Counterparts& counterparts) {
  static const PairTables kNoPairs{};
  const RecordKind kind = record_kind(line);
  // The conversion splits every line that starts with a record marker, and every "<" line.
  if (kind == RecordKind::kPassThrough && !(!line.empty() && line[0] == '<')) return;
  // Done even for a "<" line that is no record: an error raised by the splitting must stop the
  // check where it stops the conversion.
  std::int16_t count = 0;
  text::DAT_GET(line, fields, count);
  if (kind == RecordKind::kPassThrough) return;
  const Layout& layout = layout_of(kind);
  if (count != layout.field_count) {
    report.wrong_count.add(number);
    return;
  }
  Attributes a{};
  try {
    // The numbers as the conversion reads them; with no pairs nothing is replaced.
    a = rewrite_attributes(fields, layout, 1, kNoPairs);
  } catch (const Error& e) {
    // Only an overflow is traced to a field; for other errors the field stays 0. The rethrow lets
    // read_drawing set the error number and line.
    const int field = e.number() == err::kOverflow ? overflowing_field(fields, layout) : 0;
    report.stop.field = field;
    if (field > 0) {
      report.stop.text =
          fields[static_cast<std::size_t>(field == 1 ? layout.colour_field : layout.width_field)];
    }
    throw;
  }
  ++report.records;
  for (int field = 1; field <= 2; ++field) {
    const std::string_view text =
        fields[static_cast<std::size_t>(field == 1 ? layout.colour_field : layout.width_field)];
    if (text::numeric_length(text) == 0) report.not_a_number[field].add(number);
  }
  // The key is looked up and the other number would be replaced. In direction 1, colour 7 with
  // width 1 counts as changed if 7 gives 3, but not if it gives 1.
  const std::int16_t key = report.direction == 1 ? a.colour : a.width;
  const std::int16_t kept = report.direction == 1 ? a.width : a.colour;
  ++report.key_records[static_cast<std::size_t>(key + 32768)];
  const std::int16_t counterpart = counterparts.of(key);
  if (counterpart < 0) {
    ++report.unpaired;
  } else if (counterpart != kept) {
    ++report.changed;
  }
}

void read_drawing(DrawingReport& report, text::TextFiles& files) {
  Counterparts counterparts(static_cast<std::int16_t>(report.direction), report.definitions.tables);
  text::FieldViews fields;
  text::LineBuffer batch;
  for (;;) {
    batch.clear();
    // Held back until the lines already in the batch are taken, since they come before it in the
    // file and one of them may stop the reading first.
    std::optional<Error> read_error;
    try {
      files.read_lines(kFile, batch, kBatchLines, kBatchBytes);
    } catch (const Error& e) {
      read_error = e;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const std::uint64_t number = report.lines + 1;
      try {
        take_line(report, batch.line(i), number, fields, counterparts);
      } catch (const Error& e) {
        report.stop.error = e.number();
        report.stop.line = number;
        report.lines = number;
        return;
      }
      report.lines = number;
    }
    if (read_error) {
      report.stop.error = read_error->number();
      report.stop.line = ++report.lines;
      return;
    }
    if (batch.empty()) return;
  }
}

}  // namespace

bool DrawingReport::definitions_usable() const {
  const int status = definitions.exit_status();
  return status == 0 || status == kFindingsStatus;
}

int DrawingReport::exit_status() const {
  // The order is that of the run: a later stage has nothing to tell once an earlier one has
  // failed.
  if (!definitions_usable()) return definitions.exit_status();
  if (open_error != 0) return open_error;
  if (stop.error != 0) return stop.error;
  return unpaired > 0 ? kFindingsStatus : 0;
}

DrawingReport check_drawing(platform::FileService& fs, std::string_view drawing,
                            std::optional<int> direction) {
  DrawingReport report;
  report.drawing = drawing;
  report.definitions = check_current(fs);
  if (direction) {
    report.direction = *direction;
    report.direction_source = DirectionSource::kOption;
  } else {
    report.direction = report.definitions.direction;
    report.direction_source =
        report.definitions.direction_told ? DirectionSource::kSettings : DirectionSource::kDefault;
  }
  if (!report.definitions_usable()) return report;
  text::TextFiles files(fs);
  if (const int error = open_input(files, drawing)) {
    report.open_error = error;
    return report;
  }
  read_drawing(report, files);
  return report;
}

}  // namespace penmap::check
