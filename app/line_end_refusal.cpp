#include "app/line_end_refusal.h"

#include <memory>
#include <string>

#include "conversion/line_ends.h"

namespace penmap {
namespace {

constexpr std::string_view kDrawing = "kuv_temp.pt";
constexpr std::string_view kHeader = "kuv_temp.txt";
// A drawing of CR LF lines is decided by its first piece; only a file without one is read on.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Feeds scan with name's bytes until it has decided or the file ends. False when name is no
// file or cannot be opened now (another program holds it): the run's own steps meet that as
// they would without this look, with the waits they make for a file held for a moment.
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

}  // namespace

void refuse_lost_line_ends(Program& p) {
  platform::ErrorContext& context = p.rt.error_context();
  LineEndScan drawing;
  context.working_on(platform::FileRole::kDrawing, kDrawing);
  if (scan_file(p.fs, kDrawing, drawing) && drawing.lf_only()) {
    context.line_ends = true;
    throw Error(err::kLineEnds);
  }
  LineEndScan header;
  context.working_on(platform::FileRole::kHeader, kHeader);
  if (scan_file(p.fs, kHeader, header) && header.lf_in_first_line()) {
    context.line_ends = true;
    throw Error(err::kLineEnds);
  }
}

}  // namespace penmap
