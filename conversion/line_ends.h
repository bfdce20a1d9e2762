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
  // An LF that does not directly follow a CR: one the text layer keeps inside its line.
  bool lone_lf() const { return seen_lone_lf_; }
  // The first two answers can no longer change (a CR LF seen after the first line's end): a
  // caller that wants no other may stop feeding.
  bool decided() const { return seen_cr_ && seen_crlf_; }
  // No answer can change any more (decided, and a lone LF seen): more bytes are not looked at.
  bool complete() const { return decided() && seen_lone_lf_; }

 private:
  bool seen_cr_ = false;    // the first line has ended
  bool seen_lf_ = false;    // an LF anywhere, after a CR or not
  bool seen_crlf_ = false;  // a CR directly followed by an LF
  bool lf_in_first_line_ = false;
  bool seen_lone_lf_ = false;
  bool piece_ended_cr_ = false;  // the previous piece ended with a CR
};

// How far scan_file reads.
enum class ScanExtent {
  kUntilDecided,  // until scan has decided, or the file ends
  kWhole,         // for lone_lf() too: to the file's end, or until scan is complete
};

// Feeds scan with the bytes of the file name, in pieces, as far as extent says, as the
// conversion run looks at its exchange files before it changes anything. False
// when name is no file or cannot be opened now (another program holds it): the run's own
// steps meet that as they would without this look, with the waits they make for a file held
// for a moment. A read that fails after the open raises its error.
bool scan_file(platform::FileService& fs, std::string_view name, LineEndScan& scan,
               ScanExtent extent = ScanExtent::kUntilDecided);

// True when line, as the text layer ends it (at CR), holds a lone LF that joins records: line
// is not itself a record with its field count, and one of its pieces between line feeds (or
// before the first, or after the last) is. The record loop would copy that record as read.
bool lf_joins_records(std::string_view line);

}  // namespace penmap
