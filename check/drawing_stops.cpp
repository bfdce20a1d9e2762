#include "check/drawing_stops.h"

#include <memory>
#include <optional>

#include "conversion/line_ends.h"
#include "errors/error.h"
#include "errors/steps.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

using help::ExchangeFiles;

// The steps of the conversion run at which these stops are met.
namespace run_step = steps::on_convert;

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

// The line ends of name (of role) as the run refuses them: what stops it, error 0 for none.
Stop line_ends_stop(platform::FileService& fs, std::string_view name, FileRole role) {
  LineEndScan scan;
  try {
    if (!scan_file(fs, name, scan)) return {};  // the run's own steps meet it
  } catch (const Error& e) {
    return stop_at(e.number(), run_step::kRefusals, role, name);
  }
  const bool lost = role == FileRole::kDrawing ? scan.lf_only() : scan.lf_in_first_line();
  return stop_at(lost ? err::kLineEnds : 0, run_step::kRefusals, role, name);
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

// The header as the run reads it: its first line, then the others. Returns the stop it
// meets, error 0 for none.
Stop read_header(platform::FileService& fs) {
  text::TextFiles files(fs);
  std::optional<text::Reader> in;
  try {
    in.emplace(files.read(kHeaderFile));
  } catch (const Error& e) {
    // The run opens it after the drawing's move: a missing header stops it there.
    return stop_at(e.number(), run_step::kHeader.opened, FileRole::kHeader, kHeaderFile,
                   ExchangeFiles::kDrawingConverted);
  }
  Stop s = stop_at(0, run_step::kHeaderFirstLine, FileRole::kHeader, kHeaderFile,
                   ExchangeFiles::kDrawingConverted);
  try {
    s.line = 1;
    in->read_line();
    text::LineBuffer batch;
    s.step = run_step::kHeaderLines;
    while (!in->at_end()) {
      batch.clear();
      try {
        in->read_lines(batch, 4096, 256 * 1024);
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
  if (read_only(fs, report.drawing)) {
    report.stops.push_back(
        stop_at(err::kAccessDenied, run_step::kRefusals, FileRole::kDrawing, report.drawing));
  }
  if (the_runs && read_only(fs, kHeaderFile)) {
    report.stops.push_back(
        stop_at(err::kAccessDenied, run_step::kRefusals, FileRole::kHeader, kHeaderFile));
  }
  if (the_runs) {
    for (const auto& [copy, original] :
         {std::pair{kDrawingCopy, kDrawingFile}, std::pair{kHeaderCopy, kHeaderFile}}) {
      if (!exists(fs, copy)) continue;
      report.stops.push_back(stop_at(err::kFileExists, run_step::kRefusals, FileRole::kWorkingCopy,
                                     copy, ExchangeFiles::kUnchanged, original));
    }
  }
  for (const auto& [file, role] : {std::pair{std::string_view(report.drawing), FileRole::kDrawing},
                                   std::pair{kHeaderFile, FileRole::kHeader}}) {
    if (role == FileRole::kHeader && !the_runs) continue;
    if (Stop s = line_ends_stop(fs, file, role); s.error != 0) report.stops.push_back(std::move(s));
  }
}

void check_after_records(platform::FileService& fs, DrawingReport& report) {
  if (report.drawing != kDrawingFile) return;
  if (const Stop s = read_header(fs); s.error != 0) report.stops.push_back(s);
}

std::optional<Stop> definition_stop(const Report& definitions) {
  Stop s;
  s.file = definitions.file;
  if (definitions.start_step != 0) {
    s.error = definitions.open_error;
    s.module = steps::start_program::kModule;
    s.step = definitions.start_step;
    s.role = definitions.file == kSettingsFile ? FileRole::kSettings : FileRole::kDefaultDefinition;
    return s;
  }
  s.module = steps::load_table::kModule;
  s.role = FileRole::kDefinition;
  if (definitions.open_error != 0) {
    s.error = definitions.open_error;
    s.step = static_cast<int>(steps::load_table::Step::kOpen);
    return s;
  }
  if (definitions.error == 0) return std::nullopt;
  s.error = definitions.error;
  s.step = static_cast<int>(steps::load_table::Step::kLine);
  s.line = static_cast<std::uint64_t>(definitions.stop_line);
  return s;
}

Stop record_stop(const DrawingReport& report, Stop stop) {
  stop.step = run_step::kRecords;
  stop.role = FileRole::kDrawing;
  stop.file = report.drawing;
  stop.exchange = ExchangeFiles::kUnchanged;
  return stop;
}

void drawing_open_stop(DrawingReport& report, int error) {
  // Met already where the run looks at its line ends.
  for (const Stop& s : report.stops) {
    if (s.role == FileRole::kDrawing && s.error == error) return;
  }
  report.stops.push_back(
      stop_at(error, run_step::kDrawing.opened, FileRole::kDrawing, report.drawing));
}

std::string working_folder(platform::FileService& fs) {
  try {
    return text::working_folder(fs, kSettingsFile);
  } catch (const Error&) {
    return {};
  }
}

std::string stop_help(const DrawingReport& report, const Stop& stop) {
  ErrorSubject subject = subject_of(stop.role, stop.file, stop.original);
  subject.line = static_cast<int>(stop.line);
  help::ErrorContext context;
  context.folder = report.folder;
  context.exchange = stop.exchange;
  context.windows = report.windows;
  return help::error_help(stop.module, stop.step, stop.error, subject, context);
}

}  // namespace penmap::check
