/*
 * Scans the exchange files' line ends and throws kLineEnds inside about(), which ties the error to
 * the file concerned.
 */
#include "run/line_end_refusal.h"

#include "conversion/line_ends.h"
#include "errors/error.h"

namespace penmap::run {

void refuse_lost_drawing_ends(platform::FileService& fs, std::string_view drawing) {
  about(subject_of(FileRole::kDrawing, drawing), [&] {
    LineEndScan scan;
    // When scan_file returns false, the && keeps scan from being consulted and nothing is thrown.
    if (scan_file(fs, drawing, scan) && scan.lf_only()) throw Error(err::kLineEnds);
  });
}

void refuse_lost_header_ends(platform::FileService& fs) {
  about(subject_of(FileRole::kHeader, kHeaderFile), [&] {
    LineEndScan header;
    if (scan_file(fs, kHeaderFile, header) && header.lf_in_first_line()) {
      throw Error(err::kLineEnds);
    }
  });
}

void refuse_lost_line_ends(platform::FileService& fs) {
  // A throw here leaves the header unscanned, so one call reports one file at most.
  refuse_lost_drawing_ends(fs);
  refuse_lost_header_ends(fs);
}

}  // namespace penmap::run
