#include "run/line_end_refusal.h"

#include <optional>

#include "conversion/line_ends.h"
#include "errors/error.h"
#include "text/text_file.h"

namespace penmap::run {
namespace {

// Lines taken at a time by the look for lone line feeds.
constexpr std::size_t kBatchLines = 4096;
constexpr std::size_t kBatchBytes = 1024 * 1024;

// The first line (from 1) of drawing, as the record loop reads it, in which a lone LF joins
// records; 0 when none. A drawing that cannot be opened now, and the lines from one that
// cannot be read on, are left to the record loop, which stops there.
int first_joining_line(platform::FileService& fs, std::string_view drawing) {
  text::TextFiles files(fs);
  std::optional<text::Reader> in;
  try {
    in.emplace(files.read(drawing, FileRole::kDrawing));
  } catch (const Error&) {
    return 0;
  }
  text::LineBuffer batch;
  int number = 0;
  for (;;) {
    batch.clear();
    bool cut = false;
    try {
      in->read_lines(batch, kBatchLines, kBatchBytes);
    } catch (const Error& e) {
      if (e.number() != err::kStringTooLong) throw;
      cut = true;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      ++number;
      if (lf_joins_records(batch.line(i))) return number;
    }
    if (cut || batch.empty()) return 0;
  }
}

}  // namespace

void refuse_lost_drawing_ends(platform::FileService& fs, std::string_view drawing) {
  about(subject_of(FileRole::kDrawing, drawing), [&] {
    LineEndScan scan;
    if (!scan_file(fs, drawing, scan, ScanExtent::kWhole)) return;
    if (scan.lf_only()) throw Error(err::kLineEnds);
    // Only a drawing with a lone LF is read again, line by line.
    if (!scan.lone_lf()) return;
    if (const int line = first_joining_line(fs, drawing); line > 0) {
      ErrorSubject subject = subject_of(FileRole::kDrawing, drawing);
      subject.line = line;
      throw Error(err::kLineEnds, subject);
    }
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
  refuse_lost_drawing_ends(fs);
  refuse_lost_header_ends(fs);
}

}  // namespace penmap::run
