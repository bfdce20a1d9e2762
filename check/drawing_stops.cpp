#include "check/drawing_stops.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "errors/error.h"
#include "errors/steps.h"
#include "run/header.h"
#include "run/refusals.h"
#include "text/new_file.h"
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

// The stop the run meets at step with error, about the file the error is about.
Stop stop_of(const Error& error, int step) {
  const ErrorSubject& subject = error.subject();
  Stop s = stop_at(error.number(), step, subject.role, subject.file, ExchangeFiles::kUnchanged,
                   subject.original);
  s.line = static_cast<std::uint64_t>(std::max(subject.line, 0));
  s.read_only = subject.read_only;
  s.cause = subject.cause;
  s.owner = subject.owner;
  return s;
}

// The header as the run reads it: its first line, then the others. Returns the stop it
// meets, error 0 for none.
Stop read_header(platform::FileService& fs) {
  text::TextFiles files(fs);
  std::optional<text::Reader> in;
  try {
    in.emplace(run::open_header(files));
  } catch (const Error& e) {
    // The run opens it after the drawing's move: a missing header stops it there.
    return stop_at(e.number(), run_step::kHeader.opened, FileRole::kHeader, kHeaderFile,
                   ExchangeFiles::kDrawingConverted);
  }
  Stop s = stop_at(0, run_step::kHeaderFirstLine, FileRole::kHeader, kHeaderFile,
                   ExchangeFiles::kDrawingConverted);
  try {
    run::copy_header(*in, nullptr, [&](int step) { s.step = step; });
  } catch (const Error& e) {
    s.error = e.number();
    s.line = static_cast<std::uint64_t>(e.subject().line);
  }
  return s;
}

}  // namespace

void check_before_records(platform::FileService& fs, DrawingReport& report) {
  const run::Exchange exchange{.drawing = report.drawing, .the_runs = report.the_runs};
  // A look leaves the new files that dead runs left, which the run removes; another run's
  // lock over the folder stops both. The look lets the lock go at once.
  std::unique_ptr<platform::FolderLock> lock;
  run::look_at_refusals(
      fs, exchange, {},
      [&](const Error& e) { report.stops.push_back(stop_of(e, run_step::kRefusals)); }, lock);
}

void check_after_records(platform::FileService& fs, DrawingReport& report) {
  if (!report.the_runs) return;
  if (const Stop s = read_header(fs); s.error != 0) report.stops.push_back(s);
}

std::optional<Stop> definition_stop(const Report& definitions) {
  Stop s;
  s.file = definitions.file;
  if (definitions.start_step != 0) {
    s.error = definitions.open_error;
    s.module = steps::start_program::kModule;
    s.step = definitions.start_step;
    s.line = static_cast<std::uint64_t>(std::max(definitions.start_line, 0));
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

Stop record_stop(const Error& error) { return stop_of(error, run_step::kRecords); }

void drawing_open_stop(DrawingReport& report, const Error& error) {
  // Met already where the run looks at its line ends.
  for (const Stop& s : report.stops) {
    if (s.role == FileRole::kDrawing && s.error == error.number()) return;
  }
  report.stops.push_back(stop_of(error, run_step::kDrawing.opened));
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
  subject.read_only = stop.read_only;
  subject.cause = stop.cause;
  subject.owner = stop.owner;
  help::ErrorContext context;
  context.folder = report.folder;
  context.exchange = stop.exchange;
  context.windows = report.windows;
  return help::error_help(stop.module, stop.step, stop.error, subject, context);
}

}  // namespace penmap::check
