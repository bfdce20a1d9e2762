#include "check/drawing.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "check/drawing_stops.h"
#include "check/line_notes.h"
#include "conversion/batch.h"
#include "conversion/line_converter.h"
#include "conversion/records.h"
#include "errors/error.h"
#include "run/records.h"
#include "run/refusals.h"
#include "text/field_split.h"
#include "text/strings.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

// The counterpart of each key, looked up once with counterpart_of.
class Counterparts {
 public:
  Counterparts(Direction direction, const PairTables& tables)
      : direction_(direction), tables_(tables) {}
  std::optional<std::int16_t> of(std::int16_t key) {
    Entry& e = entries_[static_cast<std::size_t>(key + 32768)];
    if (!e.known) e = {counterpart_of(key, direction_, tables_), true};
    return e.counterpart;
  }

 private:
  struct Entry {
    std::optional<std::int16_t> counterpart;
    bool known = false;
  };
  Direction direction_;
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

// True when a line feed without CR in line starts a record after it: the record loop reads
// the records on both sides of it as one line.
bool joins_records(std::string_view line) {
  for (std::size_t at = line.find('\n'); at != std::string_view::npos;
       at = line.find('\n', at + 1)) {
    if (record_kind(line.substr(at + 1)) != RecordKind::kPassThrough) return true;
  }
  return false;
}

// Takes the drawing's lines as the record loop takes them, and counts what the conversion
// makes of them.
class RecordReader {
 public:
  RecordReader(DrawingReport& report, const text::Reader& in)
      : report_(report), in_(in), counterparts_(report.direction, report.definitions.tables) {}

  // Line number of the drawing, converted as the record loop converts it: a line that stops
  // the run is told as a stop and counted no further.
  void take(std::string_view line, std::uint64_t number) {
    std::string_view written;
    try {
      written = run::convert_line(in_, number, line, scratch_, report_.direction,
                                  report_.definitions.tables);
    } catch (const Error& e) {
      stop(e, line);
      return;
    }
    count(line, written, number);
  }

  // The record loop cannot read the line e is about: it reads no further.
  void unreadable(const Error& e) {
    report_.all_lines = false;
    stop(e, {});
  }

 private:
  void stop(const Error& e, std::string_view line) {
    const auto number = static_cast<std::uint64_t>(e.subject().line);
    if (stopped_) {
      report_.later_stops.add(number);
      return;
    }
    stopped_ = true;
    Stop s = record_stop(e);
    tell_field(s, line);
    report_.stops.push_back(std::move(s));
  }

  // The record's field whose number is out of range, for the report: the colour is read
  // first.
  void tell_field(Stop& s, std::string_view line) {
    const RecordKind kind = record_kind(line);
    if (s.error != err::kOverflow || kind == RecordKind::kPassThrough) return;
    std::int16_t count = 0;
    text::split_fields(line, fields_, count);
    const Layout& layout = layout_of(kind);
    s.field = overflowing_field(fields_, layout);
    s.text =
        fields_[static_cast<std::size_t>(s.field == 1 ? layout.colour_field : layout.width_field)];
  }

  // Counts what the conversion makes of line, which it writes as written.
  void count(std::string_view line, std::string_view written, std::uint64_t number) {
    const RecordKind kind = record_kind(line);
    // The conversion splits every line that starts with a record marker, and every "<" line.
    if (kind == RecordKind::kPassThrough && !(!line.empty() && line[0] == '<')) {
      if (joins_records(line)) report_.lf_joined.add(number);
      return;
    }
    std::int16_t count = 0;
    text::split_fields(line, fields_, count);
    if (kind == RecordKind::kPassThrough) {
      if (joins_records(line)) report_.lf_joined.add(number);
      return;
    }
    const Layout& layout = layout_of(kind);
    if (count != layout.field_count) {
      if (joins_records(line)) {
        report_.lf_joined.add(number);
      } else {
        report_.wrong_count.add(number);
      }
      return;
    }
    // The numbers as the conversion read them.
    const Attributes a = read_attributes(fields_, layout);
    ++report_.records;
    const std::int16_t numbers[3] = {0, a.colour, a.width};
    for (int field = 1; field <= 2; ++field) {
      const std::string_view text =
          fields_[static_cast<std::size_t>(field == 1 ? layout.colour_field : layout.width_field)];
      if (is_plain_integer(text)) continue;
      if (text::numeric_length(text) == 0) {
        report_.not_a_number[field].add(number);
      } else if (text::numeric_value(text) != numbers[field]) {
        report_.rounded[field].add(number);
      }
    }
    const std::int16_t key = key_of(a, report_.direction);
    ++report_.key_records[static_cast<std::size_t>(key + 32768)];
    const std::optional<std::int16_t> counterpart = counterparts_.of(key);
    const Attributes after = counterpart ? with_counterpart(a, report_.direction, *counterpart) : a;
    if (!counterpart) {
      ++report_.unpaired;
    } else if (after.colour != a.colour || after.width != a.width) {
      ++report_.changed;
    }
    // The line as the conversion writes it, against the line as it stands.
    if (written != line) ++report_.rewritten;
  }

  DrawingReport& report_;
  const text::Reader& in_;
  Counterparts counterparts_;
  run::LineScratch scratch_;
  text::FieldViews fields_;
  bool stopped_ = false;  // a line stopped the run already
};

// The drawing's lines, read a batch at a time as the record loop reads them.
void read_drawing(DrawingReport& report, text::Reader& in) {
  RecordReader reader(report, in);
  constexpr std::size_t kLinesAtOnce = 8192, kBytesAtOnce = 512 * 1024;
  text::LineBuffer batch;
  for (;;) {
    batch.clear();
    std::optional<Error> read_error;
    try {
      in.read_lines(batch, kLinesAtOnce, kBytesAtOnce);
    } catch (const Error& e) {
      read_error = e;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) reader.take(batch.line(i), ++report.lines);
    if (read_error) {
      ++report.lines;
      reader.unreadable(*read_error);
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

bool DrawingReport::drawing_converted() const {
  if (!definitions_usable()) return false;
  return stops.empty() || stops.front().exchange != help::ExchangeFiles::kUnchanged;
}

bool DrawingReport::has_findings() const {
  return unpaired > 0 || wrong_count.count > 0 || lf_joined.count > 0 ||
         not_a_number[1].count > 0 || not_a_number[2].count > 0 || rounded[1].count > 0 ||
         rounded[2].count > 0;
}

int DrawingReport::exit_status() const {
  if (!definitions_usable()) return definitions.exit_status();
  if (!stops.empty()) return stops.front().error;
  return has_findings() ? kFindingsStatus : 0;
}

DrawingReport check_drawing(platform::FileService& fs, std::string_view drawing,
                            std::optional<Direction> direction, platform::System system) {
  DrawingReport report;
  report.drawing = drawing;
  // The table as the conversion loads it: the chosen file's, with no fallback.
  report.definitions = check_current(fs, {}, run::Unreadable::kRaise);
  if (direction) {
    report.direction = *direction;
    report.direction_source = DirectionSource::kOption;
  } else {
    report.direction = report.definitions.direction;
    // The start reads the direction from line 2 of the settings file.
    const bool unreadable = report.definitions.start_step != 0 &&
                            report.definitions.file == kSettingsFile &&
                            report.definitions.start_line == 2;
    report.direction_source = report.definitions.direction_told ? DirectionSource::kSettings
                              : unreadable                      ? DirectionSource::kUnreadable
                                                                : DirectionSource::kDefault;
  }
  report.windows = system == platform::System::kWindows;
  report.the_runs = run::is_the_runs_drawing(fs, drawing, system);
  report.folder = working_folder(fs);
  if (!report.definitions_usable()) {
    if (std::optional<Stop> s = definition_stop(report.definitions)) report.stops.push_back(*s);
    return report;
  }
  // What the run meets before it reads a record.
  check_before_records(fs, report);
  text::TextFiles files(fs);
  std::optional<text::Reader> in;
  try {
    in.emplace(run::open_drawing(files, drawing));
  } catch (const Error& e) {
    report.open_error = e.number();
    drawing_open_stop(report, e);
    return report;
  }
  // A drawing of line feeds only; one refused for a line in which a lone LF joins records
  // is read on, line by line, as the run reads it once that line is mended.
  report.one_line = std::any_of(report.stops.begin(), report.stops.end(), [](const Stop& s) {
    return s.error == err::kLineEnds && s.role == FileRole::kDrawing && s.line == 0;
  });
  if (report.one_line) {
    report.lines = 1;
  } else {
    read_drawing(report, *in);
  }
  in->close();
  // What it meets once the drawing is converted.
  check_after_records(fs, report);
  return report;
}

}  // namespace penmap::check
