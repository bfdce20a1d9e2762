#include "conversion/line_ends.h"

namespace penmap {

void LineEndScan::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (decided()) return;
    if (c == '\n') {
      seen_lf_ = true;
      if (last_cr_) seen_crlf_ = true;
      if (!seen_cr_) lf_in_first_line_ = true;
    } else if (c == '\r') {
      seen_cr_ = true;
    }
    last_cr_ = c == '\r';
  }
}

}  // namespace penmap
