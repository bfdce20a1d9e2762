#include "check/drawing_stops.h"

#include <memory>

#include "check/input_file.h"
#include "conversion/line_ends.h"
#include "errors/error.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

using platform::ExchangeFiles;
using platform::FileRole;

// The steps of the conversion run at which these stops are met.
constexpr int kStepRefusals = 3;     // line ends, read-only files, the drawing's working copy
constexpr int kStepDrawing = 4;      // the drawing becomes its working copy
constexpr int kStepRecords = 6;      // the record loop
constexpr int kStepHeaderCopy = 9;   // the header's working copy
constexpr int kStepHeader = 10;      // the header renamed to its working copy
constexpr int kStepFirstLine = 12;   // the header's first line read
constexpr int kStepOtherLines = 13;  // its other lines read

// A scan is decided by the first piece of a file of CR LF lines.
constexpr std::size_t kPiece = 64 * 1024;

Stop stop_at(int error, int step, FileRole role, std::string_view file,
             ExchangeFiles exchange = ExchangeFiles::kUnchanged, std::string_view original = {}) {
  Stop s;
  s.error = error;
  s.step = step;
  s.role = role;
  s.file = file;
  s.original = original;
  s.exchange = exchange;
  return s;
}

// Feeds scan with the bytes of the file name until it has decided or the file ends, as the
// run looks at its line ends. Returns the error of a file that is there but cannot be read
// (held by another program, no access): the run stops on it there. 0 otherwise; a name that
// bears no file is left to the run's later steps.
int scan_line_ends(platform::FileService& fs, std::string_view name, LineEndScan& scan) {
  try {
    if (!fs.is_file(name)) return 0;
    const std::unique_ptr<platform::File> file = fs.open(name, platform::OpenKind::kRead);
    std::string piece(kPiece, '\0');
    for (std::uint64_t offset = 0; !scan.decided();) {
      const std::size_t n = file->read_at(offset, piece.data(), piece.size());
      if (n == 0) break;
      scan.feed(std::string_view(piece).substr(0, n));
      offset += n;
    }
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// The line ends of name (of role) as the run refuses them: what stops it, error 0 for none.
Stop line_ends_stop(platform::FileService& fs, std::string_view name, FileRole role) {
  LineEndScan scan;
  if (const int error = scan_line_ends(fs, name, scan)) {
    return stop_at(error, kStepRefusals, role, name);
  }
  const bool lost = role == FileRole::kDrawing ? scan.lf_only() : scan.lf_in_first_line();
  return stop_at(lost ? err::kLineEnds : 0, kStepRefusals, role, name);
}

// True when the file name bears the system's read-only mark.
bool read_only(platform::FileService& fs, std::string_view name) {
  try {
    return fs.is_read_only(name);
  } catch (const Error&) {
    return false;
  }
}

bool exists(platform::FileService& fs, std::string_view name) {
  try {
    return fs.exists(name);
  } catch (const Error&) {
    return false;
  }
}

// The header as the run reads it once it is its working copy: its first line, then the
// others. Returns the stop it meets, error 0 for none.
Stop read_header(platform::FileService& fs) {
  text::TextFiles files(fs);
  if (const int error = open_input(files, kHeaderFile)) {
    // The run renames it to its working copy: a missing header stops it there.
    return stop_at(error, kStepHeader, FileRole::kHeader, kHeaderFile,
                   ExchangeFiles::kDrawingConverted);
  }
  Stop s =
      stop_at(0, kStepFirstLine, FileRole::kHeader, kHeaderFile, ExchangeFiles::kHeaderPutBack);
  try {
    s.line = 1;
    files.read_line(kFile);
    text::LineBuffer batch;
    s.step = kStepOtherLines;
    while (!files.at_end(kFile)) {
      batch.clear();
      try {
        files.read_lines(kFile, batch, 4096, 256 * 1024);
      } catch (const Error&) {
        s.line += batch.size() + 1;
        throw;
      }
      s.line += batch.size();
    }
  } catch (const Error& e) {
    s.error = e.number();
  }
  return s;
}

}  // namespace

void check_before_records(platform::FileService& fs, DrawingReport& report) {
  // Only the run's own drawing has the run's header and working copies beside it.
  const bool the_runs = report.drawing == kDrawingFile;
  for (const auto& [file, role] : {std::pair{std::string_view(report.drawing), FileRole::kDrawing},
                                   std::pair{kHeaderFile, FileRole::kHeader}}) {
    if (role == FileRole::kHeader && !the_runs) continue;
    if (Stop s = line_ends_stop(fs, file, role); s.error != 0) report.stops.push_back(std::move(s));
  }
  if (read_only(fs, report.drawing)) {
    report.stops.push_back(
        stop_at(err::kAccessDenied, kStepRefusals, FileRole::kDrawing, report.drawing));
  }
  if (the_runs && read_only(fs, kHeaderFile)) {
    report.stops.push_back(
        stop_at(err::kAccessDenied, kStepRefusals, FileRole::kHeader, kHeaderFile));
  }
  if (the_runs && exists(fs, kDrawingCopy)) {
    report.stops.push_back(stop_at(err::kFileExists, kStepRefusals, FileRole::kWorkingCopy,
                                   kDrawingCopy, ExchangeFiles::kUnchanged, kDrawingFile));
  }
}

void check_after_records(platform::FileService& fs, DrawingReport& report) {
  if (report.drawing != kDrawingFile) return;
  if (exists(fs, kHeaderCopy)) {
    report.stops.push_back(stop_at(err::kFileExists, kStepHeaderCopy, FileRole::kWorkingCopy,
                                   kHeaderCopy, ExchangeFiles::kDrawingConverted, kHeaderFile));
  }
  if (const Stop s = read_header(fs); s.error != 0) report.stops.push_back(s);
}

Stop record_stop(const DrawingReport& report, Stop stop) {
  stop.step = kStepRecords;
  stop.role = FileRole::kDrawing;
  stop.file = report.drawing;
  stop.exchange = ExchangeFiles::kDrawingPutBack;
  return stop;
}

void drawing_open_stop(DrawingReport& report, int error) {
  // Met already where the run looks at its line ends.
  for (const Stop& s : report.stops) {
    if (s.role == FileRole::kDrawing && s.error == error) return;
  }
  report.stops.push_back(stop_at(error, kStepDrawing, FileRole::kDrawing, report.drawing));
}

std::string folder_of(platform::FileService& fs, std::string_view name) {
  std::optional<std::string> full;
  try {
    full = fs.full_path(name);
  } catch (const Error&) {
    return {};
  }
  if (!full) return {};
  const std::size_t cut = full->find_last_of(fs.separator());
  if (cut == std::string::npos) return {};
  // "C:\" and "/" keep their separator: they are the root.
  const bool root = cut == 0 || (cut == 2 && (*full)[1] == ':');
  return full->substr(0, root ? cut + 1 : cut);
}

std::string stop_help(const DrawingReport& report, const Stop& stop) {
  platform::ErrorContext context;
  context.working_on(stop.role, stop.file, stop.original);
  context.line = static_cast<int>(stop.line);
  context.folder = report.folder;
  context.exchange = stop.exchange;
  context.windows = report.windows;
  return platform::error_help("MAINFORM", stop.step, stop.error, context);
}

}  // namespace penmap::check
