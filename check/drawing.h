// The drawing against the table: what a conversion of the drawing would do with the table
// in effect and the direction, read with the conversion's own record recognition, field
// splitting, number reading and written form, without converting anything; and every reason
// the conversion would stop, in the order the run meets them. It never writes a file, and it
// opens the drawing for reading only, as the conversion opens its working copy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "conversion/direction.h"
#include "errors/steps.h"
#include "help/error_help.h"
#include "platform/file_service.h"
#include "platform/system.h"

namespace penmap::check {

// Where the direction comes from: the option, line 2 of the settings file, neither (1), a
// line 2 that the start cannot read, where it stops, or nowhere, for the start stops before
// it takes the direction (in these two no direction is taken).
enum class DirectionSource { kOption, kSettings, kDefault, kUnreadable, kNotTaken };

// A reason the conversion would stop: the error it stops with, where, and on which file.
struct Stop {
  int error = 0;
  const char* module = steps::on_convert::kModule;  // the routine it stops in
  int step = 0;                                     // the step of that routine
  FileRole role = FileRole::kNone;
  std::string file;        // code page 932
  std::string original;    // a working copy: the file it stands for
  std::uint64_t line = 0;  // the line of file it stops on; 0 for none
  int field = 0;           // a record's number: 1 the colour, 2 the width; 0 the line
  std::string text;        // that field (code page 932)
  bool read_only = false;  // the run found file's read-only mark itself
  SystemCause cause = SystemCause::kNone;  // what the system told of the failure
  std::string owner;                       // kOtherOwner: whose file it is
  // What the run leaves of the drawing and its header when it stops here.
  help::ExchangeFiles exchange = help::ExchangeFiles::kUnchanged;
};

struct DrawingReport {
  std::string drawing;  // code page 932
  // The drawing is the run's own kuv_temp.pt: its header and working copies are the run's.
  bool the_runs = false;
  Report definitions;  // the definition file in effect, checked without its lines
  Direction direction = Direction::kColourToWidth;
  DirectionSource direction_source = DirectionSource::kDefault;
  int open_error = 0;    // the drawing could not be opened
  bool windows = false;  // the Help's steps are this system's
  std::string folder;    // the working folder's full path, for the Help; empty when unknown

  // Every reason the run would stop, in the order it meets them: it stops at the first.
  std::vector<Stop> stops;
  // Further records that would stop the run, after the first.
  LineSample later_stops;

  // The counts of the whole drawing; where the run stops before the drawing is converted,
  // they are what the conversion does once every stop is mended.
  std::uint64_t lines = 0;  // the lines of the file (up to a line that cannot be read)
  // False when a line cannot be read (lines counts up to it), or when no line is read, for
  // the run stops before it reads the drawing (lines is 0).
  bool all_lines = false;
  // A drawing of line feeds only, read as one line: its records are not counted, for they
  // are what it holds once saved with CR LF.
  bool one_line = false;
  std::uint64_t records = 0;    // the records the conversion rebuilds
  std::uint64_t changed = 0;    // records whose width (kColourToWidth) or colour it changes
  std::uint64_t unpaired = 0;   // records whose key has no counterpart: that value stays
  std::uint64_t rewritten = 0;  // lines that the conversion writes otherwise than they stand
  // The records of each key (the colour, or the width in kWidthToColour), by key + 32768.
  std::vector<std::uint64_t> key_records = std::vector<std::uint64_t>(65536);
  LineSample wrong_count;  // record markers with another field count: copied as read
  // Lines in which a line feed without CR joins records into one line, which is copied as
  // read.
  LineSample lf_joined;
  LineSample not_a_number[3];  // [1] colour, [2] width: fields read as 0
  LineSample rounded[3];       // [1] colour, [2] width: fractions, written rounded

  // False when the run stops before the drawing is converted.
  bool drawing_converted() const;
  // Records and lines that call for attention without stopping the run.
  bool has_findings() const;
  // 0 nothing to tell, kFindingsStatus findings (a key without a pair, a record copied as
  // read, a number read as 0 or rounded), the error number where the run would stop or the
  // drawing or definition file cannot be used.
  int exit_status() const;
  // False when the definition file stops the program before any conversion.
  bool definitions_usable() const;
};

// Checks drawing against the table the tool would load in the current folder, in the
// direction given, else the one the settings file gives. The header, the working copies and
// the line ends are checked as the run checks them when drawing is the run's kuv_temp.pt.
// The Help of each stop tells system's steps.
DrawingReport check_drawing(platform::FileService& fs, std::string_view drawing,
                            std::optional<Direction> direction, platform::System system);

// The Help's explanation of stop, as the error report of the run would give it (code page
// 932, lines ended by CR LF).
std::string stop_help(const DrawingReport& report, const Stop& stop);

}  // namespace penmap::check
