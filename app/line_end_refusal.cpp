#include "app/line_end_refusal.h"

#include "conversion/line_ends.h"
#include "errors/error.h"

namespace penmap {

void refuse_lost_line_ends(Program& p) {
  help::ErrorContext& context = p.error_context;
  LineEndScan drawing;
  context.working_on(help::FileRole::kDrawing, kDrawingFile);
  if (scan_file(p.fs, kDrawingFile, drawing) && drawing.lf_only()) {
    throw Error(err::kLineEnds);
  }
  LineEndScan header;
  context.working_on(help::FileRole::kHeader, kHeaderFile);
  if (scan_file(p.fs, kHeaderFile, header) && header.lf_in_first_line()) {
    throw Error(err::kLineEnds);
  }
}

}  // namespace penmap
