// The definition report, as text for the user or as JSON lines for scripts, written while
// the check reads the file: give line() to the check as its sink, then call end().
#pragma once

#include <memory>

#include "check/check.h"
#include "check/output.h"

namespace penmap::check {

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  // One line the report shows. Raises OutputError.
  virtual void line(const Report& report, const Line& line) = 0;
  // What follows the lines: the whole-file notes, the table, the count and the status.
  // Raises OutputError.
  virtual void end(const Report& report) = 0;
  LineSink sink() {
    return [this](const Report& report, const Line& l) { line(report, l); };
  }
};

std::unique_ptr<ReportWriter> text_report(Output& out);
std::unique_ptr<ReportWriter> json_report(Output& out);

}  // namespace penmap::check
