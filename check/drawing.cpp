#include "check/drawing.h"

#include <algorithm>
#include <optional>

#include "check/drawing_records.h"
#include "check/drawing_stops.h"
#include "errors/error.h"
#include "run/records.h"
#include "run/refusals.h"
#include "text/text_file.h"

namespace penmap::check {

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
    // The start reads the direction from line 2 of the settings file; a start that stops
    // takes none.
    const bool stopped = report.definitions.start_step != 0;
    const bool unreadable =
        stopped && report.definitions.file == kSettingsFile && report.definitions.start_line == 2;
    report.direction_source = report.definitions.direction_told ? DirectionSource::kSettings
                              : unreadable                      ? DirectionSource::kUnreadable
                              : stopped                         ? DirectionSource::kNotTaken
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
    report.all_lines = true;
  } else {
    read_records(report, *in, loop_threads(fs.files_apart()));
  }
  in->close();
  // What it meets once the drawing is converted.
  check_after_records(fs, report);
  return report;
}

}  // namespace penmap::check
