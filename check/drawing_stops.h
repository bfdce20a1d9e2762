// The reasons besides its records for which a conversion of the drawing would stop, looked
// for as the run meets them, without changing anything: line ends that would lose data, a
// read-only file, a left-over working copy, a file that cannot be read, a header that is
// missing, empty or unreadable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/drawing.h"
#include "errors/error.h"
#include "platform/file_service.h"

namespace penmap::check {

// What the run meets at its start, before it renames anything: added to report.stops.
void check_before_records(platform::FileService& fs, DrawingReport& report);
// What it meets once the drawing is converted, on the header: added to report.stops.
void check_after_records(platform::FileService& fs, DrawingReport& report);

// Where the start or the load of the table stops with the definitions report: none when the
// file merely gives no pair.
std::optional<Stop> definition_stop(const Report& definitions);

// The record loop stops with error, about its line of the drawing (a record, or a line that
// cannot be read).
Stop record_stop(const Error& error);
// The drawing cannot be opened for the record loop: the run stops there with error, unless
// the look at its line ends met the same error before.
void drawing_open_stop(DrawingReport& report, const Error& error);

// The full path of the folder penmap-check works in, as the error report names the run's;
// empty when it has none in code page 932. The Help's commands name the files from there.
std::string working_folder(platform::FileService& fs);

}  // namespace penmap::check
