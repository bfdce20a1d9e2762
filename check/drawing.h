// The drawing against the table: what a conversion of the drawing would do with the table
// in effect and the direction, read with the conversion's own record recognition, field
// splitting and number reading, without converting anything. It never writes a file, and it
// opens the drawing for reading only, as the conversion opens its working copy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "platform/file_service.h"

namespace penmap::check {

inline constexpr std::string_view kDrawingFile = "kuv_temp.pt";

// Where the direction comes from.
enum class DirectionSource { kOption, kSettings, kDefault };

struct DrawingReport {
  std::string drawing;  // code page 932
  Report definitions;   // the definition file in effect, checked without its lines
  int direction = 1;
  DirectionSource direction_source = DirectionSource::kDefault;
  int open_error = 0;  // the drawing could not be opened

  std::uint64_t lines = 0;     // the lines read (up to the stop)
  std::uint64_t records = 0;   // the records the conversion rebuilds before any stop
  std::uint64_t changed = 0;   // records whose width (direction 1) or colour (2) it changes
  std::uint64_t unpaired = 0;  // records whose key has no counterpart: they stay as they are
  // The records of each key (the colour in direction 1, the width in 2), by key + 32768.
  std::vector<std::uint64_t> key_records = std::vector<std::uint64_t>(65536);
  LineSample wrong_count;      // record markers with another field count: copied as read
  LineSample not_a_number[3];  // [1] colour, [2] width: fields read as 0
  // The first line that stops the run: its error, the field (1, 2; 0 the line) and its text.
  struct Stop {
    int error = 0;
    std::uint64_t line = 0;
    int field = 0;
    std::string text;  // code page 932
  } stop;

  // 0 every record has a pair, kFindingsStatus some have none, the error number where the
  // run would stop or the drawing or definition file cannot be used.
  int exit_status() const;
  // False when the definition file stops the program before any conversion.
  bool definitions_usable() const;
};

// Checks drawing against the table the tool would load in the current folder, in the
// direction given, else the one the settings file gives.
DrawingReport check_drawing(platform::FileService& fs, std::string_view drawing,
                            std::optional<int> direction);

}  // namespace penmap::check
