#include "conversion/line_ends.h"

#include <memory>
#include <string>

#include "errors/error.h"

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

namespace {
// A file of CR LF lines is decided by its first piece; only a file without one is read on.
constexpr std::size_t kPieceBytes = 64 * 1024;
}  // namespace

bool scan_file(platform::FileService& fs, std::string_view name, LineEndScan& scan) {
  if (!fs.is_file(name)) return false;
  std::unique_ptr<platform::File> file;
  try {
    file = fs.open(name, platform::OpenKind::kRead);
  } catch (const Error&) {
    return false;
  }
  std::string piece(kPieceBytes, '\0');
  for (std::uint64_t offset = 0; !scan.decided();) {
    const std::size_t n = file->read_at(offset, piece.data(), piece.size());
    if (n == 0) break;
    scan.feed(std::string_view(piece).substr(0, n));
    offset += n;
  }
  return true;
}

}  // namespace penmap
