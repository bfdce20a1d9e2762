// The drawing report, as text (UTF-8) or as JSON lines.
#pragma once

#include "check/drawing.h"
#include "check/output.h"

namespace penmap::check {

// Raise OutputError when the report cannot be written.
void write_drawing_text(const DrawingReport& report, Output& out);
void write_drawing_json(const DrawingReport& report, Output& out);

}  // namespace penmap::check
