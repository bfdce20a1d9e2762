#include "conversion/line_ends.h"

#include <memory>
#include <string>

#include "conversion/records.h"
#include "errors/error.h"

namespace penmap {

void LineEndScan::feed(std::string_view bytes) {
  if (bytes.empty()) return;
  const bool cr_before = seen_cr_;
  // The first line ends at the first CR: an LF before it is in the first line.
  const std::size_t first_cr = cr_before ? 0 : bytes.find('\r');
  if (first_cr != std::string_view::npos) seen_cr_ = true;
  // Each LF is found with a search and looked at with the byte before it, until the answers
  // are decided (a file of CR LF lines is decided at its first line end).
  for (std::size_t at = bytes.find('\n'); at != std::string_view::npos && !decided();
       at = bytes.find('\n', at + 1)) {
    seen_lf_ = true;
    if (!cr_before && at < first_cr) lf_in_first_line_ = true;
    if (at == 0 ? piece_ended_cr_ : bytes[at - 1] == '\r') seen_crlf_ = true;
  }
  piece_ended_cr_ = bytes.back() == '\r';
}

namespace {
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
  // Not zero-filled: only the bytes read are looked at.
  const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
  for (std::uint64_t offset = 0; !scan.decided();) {
    const std::size_t n = file->read_at(offset, piece.get(), kPieceBytes);
    if (n == 0) break;
    scan.feed(std::string_view(piece.get(), n));
    offset += n;
  }
  return true;
}

namespace {

// A record the conversion rebuilds: a record marker and its field count. The fields are
// counted as the tokenizer splits them (runs of bytes above 0x20, a LF among the blanks),
// only as far as the count can still match.
bool is_whole_record(std::string_view s) {
  const RecordKind kind = record_kind(s);
  if (kind == RecordKind::kPassThrough) return false;
  const int wanted = layout_of(kind).field_count;
  int count = 0;
  bool in_field = false;
  for (const char c : s) {
    const bool field_byte = static_cast<unsigned char>(c) > 0x20;
    if (field_byte && !in_field && ++count > wanted) return false;
    in_field = field_byte;
  }
  return count == wanted;
}

}  // namespace

bool lf_joins_records(std::string_view line) {
  std::size_t lf = line.find('\n');
  if (lf == std::string_view::npos || is_whole_record(line)) return false;
  for (std::size_t begin = 0;; lf = line.find('\n', begin)) {
    if (is_whole_record(line.substr(begin, lf == std::string_view::npos ? lf : lf - begin))) {
      return true;
    }
    if (lf == std::string_view::npos) return false;
    begin = lf + 1;
  }
}

}  // namespace penmap
