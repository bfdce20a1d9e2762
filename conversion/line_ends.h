// What a file's line ends do to it when the text layer reads it, told without reading it
// whole: the caller feeds the bytes in pieces and may stop once the answers are decided.
#pragma once

#include <string_view>

#include "platform/file_service.h"

namespace penmap {

// Reads a file's line ends as the text layer does: a line ends at CR (CR LF); a lone LF does not.
class LineEndScan {
 public:
  void feed(std::string_view bytes);  // the file's bytes in order, in pieces of any size
  // An LF seen, and no CR LF: the whole file reads as one line.
  bool lf_only() const { return seen_lf_ && !seen_crlf_; }
  // An LF before the first CR (or an LF and no CR at all).
  bool lf_in_first_line() const { return lf_in_first_line_; }
  // Both answers can no longer change (a CR LF seen after the first line's end): the caller
  // may stop feeding.
  bool decided() const { return seen_cr_ && seen_crlf_; }

 private:
  bool seen_cr_ = false;    // the first line has ended
  bool seen_lf_ = false;    // an LF anywhere, after a CR or not
  bool seen_crlf_ = false;  // a CR directly followed by an LF
  bool lf_in_first_line_ = false;
  bool piece_ended_cr_ = false;  // the previous piece ended with a CR
};

// Feeds scan with the bytes of the file name, in pieces, until it has decided or the file
// ends, as the conversion run looks at its exchange files before it changes anything: a file
// of CR LF lines is decided by its first piece. False when name is no file or cannot be
// opened now (another program holds it): the run's own steps meet that as they would without
// this look, with the waits they make for a file held for a moment. A read that fails after
// the open raises its error.
bool scan_file(platform::FileService& fs, std::string_view name, LineEndScan& scan);

// True when line, as the text layer ends it (at CR), holds a lone LF that joins records: line
// is not itself a record with its field count, and one of its pieces between line feeds (or
// before the first, or after the last) is. Copied as read, those records would not be
// converted: the record loop stops at such a line (converted_line).
bool lf_joins_records(std::string_view line);

}  // namespace penmap
