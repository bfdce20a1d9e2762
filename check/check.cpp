#include "check/check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "check/line_notes.h"
#include "errors/error.h"
#include "run/start.h"
#include "run/started_folder.h"
#include "text/strings.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

// What the first reading keeps for the notes that need later lines: the rows in effect,
// where the load stops, and the rows once that line is mended, with the line of each.
struct Rows {
  PairTables tables;  // as the loader leaves them
  int error = 0;
  int stop_line = 0;
  PairTables mended;  // every pair of the file: the same as tables when the load does not stop
  std::array<int, kMaxPairs> line_of_row{};  // the line whose pair a row of mended holds
  LineSample joined;
};

// Reads in line by line as load_table reads and stores it, with the text
// layer's line reading, a batch of lines at a time; each line is given to each_line with
// its reading. A read error is a line of kind kError with the error and no reading.
// Returns the error the load stops with, 0 for none; past_stops: goes on after a line the
// load stops at, to the end or a read error.
template <typename F>
int read_lines(text::Reader& in, F each_line, bool past_stops = false) {
  int stop = 0;
  constexpr std::size_t kBatchLines = 4096, kBatchBytes = 256 * 1024;
  text::FieldArray fields;
  text::LineBuffer batch;
  for (int number = 1;;) {
    batch.clear();
    int read_error = 0;
    try {
      in.read_lines(batch, kBatchLines, kBatchBytes);
    } catch (const Error& e) {
      read_error = e.number();  // the lines before it are in the batch
    }
    for (std::size_t i = 0; i < batch.size(); ++i, ++number) {
      const std::string_view line =
          number == 1 ? without_byte_order_mark(batch.line(i)) : batch.line(i);
      const LineReading reading = pair_of_line(line, fields);
      each_line(number, line, reading, fields);
      if (reading.kind != LineKind::kError) continue;
      if (!past_stops) return reading.error;
      if (stop == 0) stop = reading.error;
    }
    if (read_error != 0) {
      LineReading reading;
      reading.kind = LineKind::kError;
      reading.error = read_error;
      reading.error_field = -1;  // the line itself could not be read
      each_line(number, std::string_view(), reading, fields);
      return stop != 0 ? stop : read_error;
    }
    if (batch.empty()) return stop;
  }
}

// A pair's number in column: 1 the colour, 2 the width.
std::int16_t number_in(const Pair& pair, int column) {
  return column == 1 ? pair.colour : pair.width;
}

// The index of the row of the final table that applies to key in column (1 colour,
// 2 width): the last one that has it; none when no row has it.
std::optional<std::size_t> applying_row(const PairTables& tables, int column, std::int16_t key) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < tables.pairs().size(); ++i) {
    if (number_in(tables.rows[i], column) == key) found = i;
  }
  return found;
}

// The index of the row a pair line was stored in.
std::size_t row_index(const Line& line) { return static_cast<std::size_t>(line.row - 1); }

// True when line comes after the line the load stops at.
bool after_stop(const Rows& rows, int line) { return rows.stop_line > 0 && line > rows.stop_line; }

// Rows in effect that share this line's colour (column 1) or width (column 2): in each
// direction the rewrite takes the last matching row.
void note_shared(Line& line, const Rows& rows, int column) {
  const std::span<const Pair> table = rows.mended.pairs();
  const int other = column == 1 ? 2 : 1;
  const std::int16_t value = column == 1 ? line.colour : line.width;
  Finding f{column == 1 ? Note::kSameColour : Note::kSameWidth, column};
  std::size_t last = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (number_in(table[i], column) != value) continue;
    last = i;
    if (i != row_index(line)) f.lines.push_back(rows.line_of_row[i]);
  }
  if (f.lines.empty()) return;
  f.number = number_in(table[last], other);
  f.line_applies = rows.line_of_row[last];
  f.after_stop = after_stop(rows, f.line_applies);
  line.findings.push_back(std::move(f));
}

// A negative counterpart leaves records as they are only where its row is the one that
// applies: a later row of the same key may apply instead.
void note_negative_applies(Line& line, const Rows& rows) {
  for (Finding& f : line.findings) {
    if (f.note != Note::kNegative) continue;
    // A negative colour is the counterpart of the width (direction 2), and the other way.
    const int key_column = f.field == 1 ? 2 : 1;
    const std::int16_t key = f.field == 1 ? line.width : line.colour;
    const std::optional<std::size_t> r = applying_row(rows.mended, key_column, key);
    const int applies = r ? rows.line_of_row[*r] : 0;
    if (applies == 0 || applies == line.number) continue;
    f.line_applies = applies;
    f.after_stop = after_stop(rows, applies);
    f.number = number_in(rows.mended.rows[*r], f.field);
  }
}

// The notes of one line as the report tells it. pairs: the pair lines before it.
void note_line(Line& line, std::string_view kept, const text::FieldArray& fields,
               const LineReading& reading, const Rows& rows, int pairs) {
  switch (line.kind) {
    case LineKind::kPair:
      if (pairs >= kMaxPairs) line.findings.push_back({Note::kPastLimit});
      note_pair(line, kept, fields);
      note_negative_applies(line, rows);
      if (const int last = rows.line_of_row[row_index(line)]; line.number != last) {
        line.findings.push_back({Note::kOverwritten, 0, std::string(), 0, last});
        line.findings.back().after_stop = after_stop(rows, last);
        break;
      }
      note_shared(line, rows, 1);
      note_shared(line, rows, 2);
      break;
    case LineKind::kError:
      if (reading.error_field < 0) {
        line.findings.push_back(
            {reading.error == err::kStringTooLong ? Note::kLineTooLong : Note::kReadError});
      } else {
        note_error(line, reading, fields);
      }
      break;
    case LineKind::kShort:
      // Too short for the loader to split; split here only to tell a blank from a word.
      if (!kept.empty()) {
        std::int16_t count = 0;
        text::FieldViews words;
        text::split_fields(kept, words, count);
        line.field_count = count;
      }
      line.looks_empty = line.field_count > 0 && looks_empty(kept);
      break;
    case LineKind::kNoField:
      break;
    default:
      line.looks_empty = looks_empty(kept);
      if (!line.looks_empty) note_intent(line, kept, fields);
      break;
  }
}

// How often each reading and each note has been told.
class Told {
 public:
  // True when the line tells something not yet told kShownPerKind times: its reading (a
  // pair counts as such only without notes) or one of its notes; then counts it.
  bool tell(const Line& line) {
    int* counts[8];
    std::size_t n = 0;
    if (line.kind != LineKind::kPair || line.findings.empty()) {
      counts[n++] = &kinds_[static_cast<std::size_t>(line.kind)];
    }
    for (const Finding& f : line.findings) {
      if (n < std::size(counts)) counts[n++] = &notes_[static_cast<std::size_t>(f.note)];
    }
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) any |= *counts[i] < kShownPerKind;
    if (!any) return false;
    for (std::size_t i = 0; i < n; ++i) ++*counts[i];
    return true;
  }

 private:
  std::array<int, static_cast<std::size_t>(LineKind::kError) + 1> kinds_{};
  std::array<int, static_cast<std::size_t>(Note::kReadError) + 1> notes_{};
};

// True when line feeds join what stands before and after them into one line: field bytes on
// both sides of one within the line.
bool joins_lines(std::string_view line) {
  if (line.find('\n') == std::string_view::npos) return false;
  const auto field_byte = [](char c) { return static_cast<unsigned char>(c) > 0x20; };
  const auto first = std::find_if(line.begin(), line.end(), field_byte);
  const auto last = std::find_if(line.rbegin(), line.rend(), field_byte).base();
  return first < last && std::find(first, last, '\n') != last;
}

// The first reading: the rows in effect, as the loader leaves them, and as they are once the
// line it stops at is mended.
Rows read_rows(platform::FileService& fs, std::string_view name) {
  Rows rows;
  text::TextFiles files(fs);
  text::Reader in = files.read(name);
  rows.error = read_lines(
      in,
      [&](int number, std::string_view text, const LineReading& reading, const text::FieldArray&) {
        if (joins_lines(text)) rows.joined.add(static_cast<std::uint64_t>(number));
        if (reading.kind == LineKind::kError && rows.stop_line == 0) {
          rows.stop_line = number;
          rows.tables = rows.mended;
        }
        if (reading.kind != LineKind::kPair) return;
        rows.line_of_row[store_pair(rows.mended, reading.colour, reading.width)] = number;
      },
      true);
  if (rows.stop_line == 0) rows.tables = rows.mended;
  return rows;
}

// The check of the file report.file; report holds why it is read.
Report check_into(platform::FileService& fs, Report report, const LineSink& sink) {
  const std::string& name = report.file;
  Rows rows;
  FileBytes bytes;
  try {
    rows = read_rows(fs, name);
    bytes = scan_file(fs, name);
  } catch (const Error& e) {
    report.open_error = e.number();
    return report;
  }
  report.tables = rows.tables;
  report.error = rows.error;
  report.stop_line = rows.stop_line;
  report.nul_bytes = bytes.nul_bytes();
  // Every note on the whole file is known before the lines are told.
  const bool unreadable = bytes.unreadable();
  for (FileNote note : bytes.notes()) report.file_notes.push_back(note);
  if (!unreadable && rows.joined.count > 0) {
    report.joined = rows.joined;
    report.file_notes.push_back(FileNote::kLineFeeds);
  }
  if (report.error == 0 && report.tables.row_count == 0) {
    report.file_notes.push_back(FileNote::kNoPair);
  }
  std::sort(report.file_notes.begin(), report.file_notes.end());
  // The second reading, for the report. A file that is no Shift-JIS text gets its one note
  // and no line but the one the load stops at.
  text::TextFiles files(fs);
  std::optional<text::Reader> in;
  try {
    in.emplace(files.read(name));
  } catch (const Error& e) {
    report.open_error = e.number();
    return report;
  }
  PairTables stored;
  int pairs = 0;
  Line line;
  Told told;
  read_lines(*in, [&](int number, std::string_view text, const LineReading& reading,
                      const text::FieldArray& fields) {
    report.line_count = number;
    if (unreadable && reading.kind != LineKind::kError) return;
    line.number = number;
    line.text = text;
    line.kind = reading.kind;
    line.field_count = reading.field_count;
    line.colour = reading.colour;
    line.width = reading.width;
    line.row = 0;
    line.error = reading.error;
    line.findings.clear();
    line.looks_empty = false;
    if (reading.kind == LineKind::kPair) {
      line.row = static_cast<int>(store_pair(stored, line.colour, line.width)) + 1;
    }
    note_line(line, reading.kept, fields, reading, rows, pairs);
    if (reading.kind == LineKind::kPair) ++pairs;
    if (!is_shown(line)) return;
    if (needs_attention(line)) ++report.lines_found;
    if (!told.tell(line)) {
      ++report.lines_passed_over;
      report.passed_over.add(static_cast<std::uint64_t>(number));
      return;
    }
    if (sink) sink(report, line);
  });
  return report;
}

// The default file as the tool reads it: its start has just written it anew, whatever the
// folder held.
Report check_default(platform::FileService& fs, Report header, const LineSink& sink) {
  run::StartedFolder started(fs);
  header.file = kDefaultDefFile;
  // Not there yet, or not readable (nullopt): the start writes it or fails on it.
  const std::optional<bool> same = run::same_bytes(fs, kDefaultDefFile, started.default_bytes());
  header.file_notes.push_back(same == false ? FileNote::kEditsLost : FileNote::kWrittenAtStart);
  return check_into(started, std::move(header), sink);
}

}  // namespace

bool is_shown(const Line& line) {
  return line.kind != LineKind::kNoField &&
         !(line.kind == LineKind::kShort && line.field_count == 0);
}

bool needs_attention(const Line& line) {
  return line.kind == LineKind::kPair ? !line.findings.empty()
                                      : is_shown(line) && !line.looks_empty;
}

int Report::finding_count() const {
  if (open_error != 0) return 0;
  int n = lines_found;
  for (FileNote note : file_notes) n += is_finding(note) ? 1 : 0;
  // The tool falls back without a word: the file the user chose is not the one in use.
  if (source == Source::kFallback) ++n;
  return n;
}

int Report::exit_status() const {
  if (open_error != 0) return open_error;
  if (error != 0) return error;
  if (tables.row_count == 0) return 1;
  return finding_count() > 0 ? kFindingsStatus : 0;
}

bool is_finding(FileNote note) {
  return note != FileNote::kFinalEndByte && note != FileNote::kWrittenAtStart &&
         note != FileNote::kByteOrderMark;
}

Report check_file(platform::FileService& fs, std::string_view name, Source source,
                  const LineSink& sink) {
  Report header;
  header.file = name;
  header.source = source;
  return check_into(fs, std::move(header), sink);
}

Report check_current(platform::FileService& fs, const LineSink& sink,
                     run::Unreadable on_unreadable) {
  run::StartedFolder started(fs);
  text::TextFiles started_files(started);
  run::LookActs acts;
  run::StartSettings settings;
  try {
    settings = run::start_settings(fs, started_files, acts);
  } catch (const Error& e) {
    Report report;
    report.file = e.subject().file;
    report.open_error = e.number();
    report.source = Source::kNone;
    report.start_step = acts.step();
    report.start_line = e.subject().line;
    return report;
  }
  const std::string& name = settings.definition_file;
  const Source source = settings.empty ? Source::kNoSettings : Source::kSettings;
  Report report;
  // The settings may name the default file by another name, such as its full path.
  const std::string default_identity = fs.identity(kDefaultDefFile);
  const bool is_default = name == kDefaultDefFile ||
                          (!default_identity.empty() && fs.identity(name) == default_identity);
  if (source == Source::kSettings && !is_default) {
    text::TextFiles files(fs);
    try {
      files.read(name).close();
      report = check_file(fs, name, source, sink);
    } catch (const Error& e) {
      if (!run::fallback_of(name, on_unreadable)) {
        report.file = name;
        report.source = source;
        report.open_error = e.number();
      } else {
        Report header;
        header.source = Source::kFallback;
        header.named = name;
        header.named_error = e.number();
        report = check_default(fs, std::move(header), sink);
      }
    }
  } else {
    Report header;
    header.source = source;
    report = check_default(fs, std::move(header), sink);
  }
  report.direction = settings.direction;
  report.direction_told = settings.direction_told;
  return report;
}

}  // namespace penmap::check
