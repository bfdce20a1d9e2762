// The drawing report, as text (UTF-8) or as JSON lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "check/drawing.h"
#include "check/output.h"

namespace penmap::check {

// Raise OutputError when the report cannot be written.
void write_drawing_text(const DrawingReport& report, Output& out);
void write_drawing_json(const DrawingReport& report, Output& out);

// What the drawing report and its JSON share: the words of a stop, and the Help's
// explanation of it in UTF-8, one line an element.
std::string stop_message(const DrawingReport& report, const Stop& stop);
std::vector<std::string> stop_help_lines(const DrawingReport& report, const Stop& stop);
// The counterpart of key in the table in the report's direction, as the conversion takes it.
std::optional<std::int16_t> counterpart_of(const DrawingReport& report, std::int16_t key);

// Calls f(key, records) for each key that occurs, in ascending order.
template <typename F>
void for_each_key(const DrawingReport& report, F f) {
  for (std::size_t i = 0; i < report.key_records.size(); ++i) {
    if (report.key_records[i] == 0) continue;
    f(static_cast<std::int16_t>(static_cast<int>(i) - 32768), report.key_records[i]);
  }
}

}  // namespace penmap::check
