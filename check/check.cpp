#include "check/check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "definitions/default_file.h"
#include "errors/error.h"
#include "platform/memory_file_service.h"
#include "platform/text_area.h"
#include "text/strings.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

constexpr int kFile = 1;
constexpr std::string_view kFullWidthBlank = "\x81\x40";
// Separators writers put between the numbers: comma, semicolon, colon, slash, and the
// full-width comma and ideographic comma.
constexpr std::string_view kAsciiSeparators = ",;:/";
constexpr std::string_view kWideSeparators[] = {"\x81\x43", "\x81\x41"};  // ，、

// The characters of a code page 932 text, one or two bytes each.
template <typename F>
void for_each_character(std::string_view s, F f) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n =
        platform::is_cp932_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    f(s.substr(i, n));
    i += n;
  }
}

bool is_full_width_digit(std::string_view c) {
  return c.size() == 2 && c[0] == '\x82' && c[1] >= '\x4f' && c[1] <= '\x58';
}

// The notes on a line that gives no pair, about what its writer plainly meant.
void note_intent(Line& line, std::string_view kept, const text::FieldArray& fields) {
  std::string separator;
  bool wide_blank = false, wide_digits = false;
  for_each_character(kept, [&](std::string_view c) {
    if (c == kFullWidthBlank) wide_blank = true;
    if (is_full_width_digit(c)) wide_digits = true;
    const bool is_separator =
        (c.size() == 1 && kAsciiSeparators.find(c[0]) != std::string_view::npos) ||
        std::find(std::begin(kWideSeparators), std::end(kWideSeparators), c) !=
            std::end(kWideSeparators);
    if (separator.empty() && is_separator) separator = c;
  });
  if (line.kind == LineKind::kOneField && !separator.empty()) {
    line.findings.push_back({Note::kSeparator, 0, separator});
  }
  if (wide_blank) line.findings.push_back({Note::kFullWidthBlank});
  if (wide_digits) line.findings.push_back({Note::kFullWidthDigits});
  if (line.kind == LineKind::kManyFields) {
    const auto whole_number = [](std::string_view f) {
      return text::numeric_length(f) == f.size();
    };
    if (whole_number(fields[1]) && whole_number(fields[2]) &&
        text::numeric_length(fields[3]) == 0) {
      line.findings.push_back({Note::kCommentWithoutMark, 3, fields[3]});
    }
  }
}

// The notes on one number of a pair.
void note_field(Line& line, int field, std::string_view text, std::int16_t stored) {
  const std::size_t used = text::numeric_length(text);
  if (used == 0) {
    line.findings.push_back({Note::kNotANumber, field, std::string(text), stored});
    bool wide_digits = false;
    for_each_character(text, [&](std::string_view c) { wide_digits |= is_full_width_digit(c); });
    const bool told = std::any_of(line.findings.begin(), line.findings.end(), [](const Finding& f) {
      return f.note == Note::kFullWidthDigits;
    });
    if (wide_digits && !told) line.findings.push_back({Note::kFullWidthDigits, field});
    return;
  }
  if (used < text.size()) {
    line.findings.push_back({Note::kTrailing, field, std::string(text), stored});
  }
  if (text::numeric_value(text) != stored) {
    line.findings.push_back({Note::kRounded, field, std::string(text.substr(0, used)), stored});
  }
  if (stored < 0) line.findings.push_back({Note::kNegative, field, std::string(text), stored});
}

// The notes on a line with an error: which field, or what.
void note_error(Line& line, const LineReading& reading, const text::FieldArray& fields) {
  if (reading.error == err::kOverflow && reading.error_field > 0) {
    line.findings.push_back({Note::kOverflow, reading.error_field,
                             fields[static_cast<std::size_t>(reading.error_field)]});
  } else if (reading.error == err::kSubscript) {
    line.findings.push_back({Note::kTooManyFields});
  } else {
    line.findings.push_back({Note::kOverflow});
  }
}

// Rows in effect that share a colour (column 1) or a width (column 2): in each direction
// the rewrite takes the last matching row. line_of_row: the index in report.lines of the
// line whose pair a row holds.
void note_shared(Report& report, const std::vector<std::size_t>& line_of_row, int column) {
  const Note note = column == 1 ? Note::kSameColour : Note::kSameWidth;
  const int other = column == 1 ? 2 : 1;
  const auto& table = report.tables.PAIR_TABLE;
  const auto line_number = [&](int row) {
    return report.lines[line_of_row[static_cast<std::size_t>(row)]].number;
  };
  std::map<std::int16_t, std::vector<int>> rows_of;
  for (int r = 1; r <= report.tables.PAIR_COUNT; ++r) {
    rows_of[table[static_cast<std::size_t>(r)][column]].push_back(r);
  }
  for (const auto& [value, rows] : rows_of) {
    if (rows.size() < 2) continue;
    const int last = rows.back();
    for (int r : rows) {
      Finding f{note, column, {}, table[static_cast<std::size_t>(last)][other], line_number(last)};
      for (int o : rows) {
        if (o != r) f.lines.push_back(line_number(o));
      }
      report.lines[line_of_row[static_cast<std::size_t>(r)]].findings.push_back(std::move(f));
    }
  }
}

// The length of the UTF-8 sequence a byte starts, 0 for a byte no sequence starts with.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Strict UTF-8 with at least one sequence of more than one byte.
bool is_utf8(std::string_view s) {
  bool multibyte = false;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = utf8_length(b);
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if (t < 0x80 || t > 0xBF) return false;
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const auto second = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) ||
        (b == 0xF0 && second < 0x90) || (b == 0xF4 && second > 0x8F)) {
      return false;
    }
    multibyte |= n > 1;
    i += n;
  }
  return multibyte;
}

void note_bytes(Report& report, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      report.file_notes.push_back(FileNote::kLineFeeds);
      break;
    }
  }
  if (is_utf8(bytes)) report.file_notes.push_back(FileNote::kUtf8);
  if (!bytes.empty() && bytes.back() == '\x1a')
    report.file_notes.push_back(FileNote::kFinalEndByte);
}

std::string whole_file(platform::FileService& fs, std::string_view name) {
  const std::unique_ptr<platform::File> file = fs.open(name, platform::OpenKind::kRead);
  std::string bytes(static_cast<std::size_t>(file->size()), '\0');
  bytes.resize(file->read_at(0, bytes.data(), bytes.size()));
  return bytes;
}

// The lines of the open file number kFile, read and stored as GETBJ reads and stores them.
void read_lines(Report& report, text::TextFiles& files) {
  text::FieldArray fields;
  std::vector<std::size_t> line_of_row(kMaxPairs + 1);
  std::vector<std::size_t> pair_lines;
  std::string text;
  while (report.error == 0 && !files.at_end(kFile)) {
    Line line;
    line.number = static_cast<int>(report.lines.size()) + 1;
    try {
      files.read_line(kFile, text);
    } catch (const Error& e) {
      line.kind = LineKind::kError;
      line.error = report.error = e.number();
      line.findings.push_back(
          {e.number() == err::kStringTooLong ? Note::kLineTooLong : Note::kReadError});
      report.lines.push_back(std::move(line));
      break;
    }
    line.text = text;
    const LineReading reading = pair_of_line(line.text, fields);
    line.kind = reading.kind;
    line.field_count = reading.field_count;
    switch (reading.kind) {
      case LineKind::kPair:
        line.colour = reading.colour;
        line.width = reading.width;
        line.row = store_pair(report.tables, reading.colour, reading.width);
        if (pair_lines.size() >= kMaxPairs) line.findings.push_back({Note::kPastLimit});
        note_field(line, 1, fields[1], line.colour);
        note_field(line, 2, fields[2], line.width);
        line_of_row[static_cast<std::size_t>(line.row)] = report.lines.size();
        pair_lines.push_back(report.lines.size());
        break;
      case LineKind::kError:
        line.error = report.error = reading.error;
        note_error(line, reading, fields);
        break;
      case LineKind::kShort:
        // Too short for the loader to split; split here only to tell a blank from a word.
        if (!reading.kept.empty()) {
          std::int16_t count = 0;
          text::DAT_GET(reading.kept, fields, count);
          line.field_count = count;
        }
        break;
      default:
        note_intent(line, reading.kept, fields);
        break;
    }
    report.lines.push_back(std::move(line));
  }
  if (report.error != 0) return;
  for (std::size_t i : pair_lines) {
    Line& line = report.lines[i];
    const std::size_t holder = line_of_row[static_cast<std::size_t>(line.row)];
    if (holder != i) {
      line.findings.push_back({Note::kOverwritten, 0, {}, 0, report.lines[holder].number});
    }
  }
  note_shared(report, line_of_row, 1);
  note_shared(report, line_of_row, 2);
}

// The default file as the tool reads it: its start has just written it anew, whatever the
// folder held.
Report check_default(platform::FileService& fs, Source source) {
  const std::string content = default_definition_bytes(kDefaultDefFile);
  platform::MemoryFileService written;
  written.set_bytes(kDefaultDefFile, content);
  Report report = check_file(written, kDefaultDefFile, source);
  std::optional<std::string> held;
  try {
    held = whole_file(fs, kDefaultDefFile);
  } catch (const Error&) {
    // Not there yet, or not readable: the start writes it or fails on it.
  }
  report.file_notes.push_back(held && *held != content ? FileNote::kEditsLost
                                                       : FileNote::kWrittenAtStart);
  return report;
}

}  // namespace

int Report::finding_count() const {
  if (open_error != 0) return 0;
  int n = 0;
  for (const Line& line : lines) {
    if (line.kind == LineKind::kPair ? !line.findings.empty() : is_shown(line)) ++n;
  }
  for (FileNote note : file_notes) n += is_finding(note) ? 1 : 0;
  // The tool falls back without a word: the file the user chose is not the one in use.
  if (source == Source::kFallback) ++n;
  return n;
}

int Report::exit_status() const {
  if (open_error != 0) return open_error;
  if (error != 0) return error;
  if (tables.PAIR_COUNT == 0) return 1;
  return finding_count() > 0 ? kFindingsStatus : 0;
}

bool is_finding(FileNote note) {
  return note != FileNote::kFinalEndByte && note != FileNote::kWrittenAtStart;
}

Report check_file(platform::FileService& fs, std::string_view name, Source source) {
  Report report;
  report.file = name;
  report.source = source;
  text::TextFiles files(fs);
  try {
    files.open(name, text::Mode::kInput, kFile);
    note_bytes(report, whole_file(fs, name));
  } catch (const Error& e) {
    report.open_error = e.number();
    return report;
  }
  try {
    read_lines(report, files);
  } catch (const Error& e) {
    // The end test failed: the tool stops as it would.
    report.error = e.number();
  }
  files.close(kFile);
  if (report.error == 0 && report.tables.PAIR_COUNT == 0) {
    report.file_notes.push_back(FileNote::kNoPair);
  }
  return report;
}

Report check_current(platform::FileService& fs) {
  std::string name(kDefaultDefFile);
  Source source = Source::kNoSettings;
  {
    text::TextFiles files(fs);
    try {
      files.open(kSettingsFile, text::Mode::kInput, kFile);
      if (!files.at_end(kFile)) {
        name = files.read_line(kFile);
        source = Source::kSettings;
      }
    } catch (const Error& e) {
      // A missing settings file is made at the start; any other failure ends the tool there.
      if (e.number() != err::kFileNotFound) {
        Report report;
        report.file = kSettingsFile;
        report.open_error = e.number();
        return report;
      }
    }
  }
  // The settings may name the default file by another name, such as its full path.
  const std::string default_identity = fs.identity(kDefaultDefFile);
  const bool is_default = name == kDefaultDefFile ||
                          (!default_identity.empty() && fs.identity(name) == default_identity);
  if (source == Source::kSettings && !is_default) {
    // The loader's fallback: any file that cannot be opened gives way to the default file.
    text::TextFiles files(fs);
    try {
      files.open(name, text::Mode::kInput, kFile);
    } catch (const Error& e) {
      Report report = check_default(fs, Source::kFallback);
      report.named = name;
      report.named_error = e.number();
      return report;
    }
    return check_file(fs, name, source);
  }
  return check_default(fs, source);
}

}  // namespace penmap::check
