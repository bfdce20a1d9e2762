/*
 * Scans the drawing, then the header, each under its own error subject, and throws at the first
 * that fails its test.
 */
#include "app/line_end_refusal.h"

#include "conversion/line_ends.h"
#include "definitions/file_names.h"
#include "errors/error.h"

namespace penmap {

void refuse_lost_line_ends(platform::FileService& fs) {
  about(subject_of(FileRole::kDrawing, kDrawingFile), [&] {
    LineEndScan drawing;
    // When scan_file gives false, the scan's result is not asked.
    if (scan_file(fs, kDrawingFile, drawing) && drawing.lf_only()) throw Error(err::kLineEnds);
  });
  about(subject_of(FileRole::kHeader, kHeaderFile), [&] {
    LineEndScan header;
    if (scan_file(fs, kHeaderFile, header) && header.lf_in_first_line()) {
      throw Error(err::kLineEnds);
    }
  });
}

}  // namespace penmap
