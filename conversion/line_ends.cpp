#include "conversion/line_ends.h"

#include <memory>
#include <string>

#include "conversion/records.h"
#include "errors/error.h"

namespace penmap {

void LineEndScan::feed(std::string_view bytes) {
  if (bytes.empty()) return;
  // Line feeds are rare in a line: they are looked for with a search, not byte by byte.
  for (std::size_t at = seen_lone_lf_ ? std::string_view::npos : bytes.find('\n');
       at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
    if (!(at == 0 ? piece_ended_cr_ : bytes[at - 1] == '\r')) {
      seen_lone_lf_ = true;
      break;
    }
  }
  piece_ended_cr_ = bytes.back() == '\r';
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
// A file of CR LF lines is decided by its first piece; only a file without one, or a look
// for lone line feeds, reads on.
constexpr std::size_t kPieceBytes = 64 * 1024;
}  // namespace

bool scan_file(platform::FileService& fs, std::string_view name, LineEndScan& scan,
               ScanExtent extent) {
  if (!fs.is_file(name)) return false;
  std::unique_ptr<platform::File> file;
  try {
    file = fs.open(name, platform::OpenKind::kRead);
  } catch (const Error&) {
    return false;
  }
  std::string piece(kPieceBytes, '\0');
  for (std::uint64_t offset = 0; extent == ScanExtent::kWhole || !scan.decided();) {
    const std::size_t n = file->read_at(offset, piece.data(), piece.size());
    if (n == 0) break;
    scan.feed(std::string_view(piece).substr(0, n));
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
