#include "check/mend.h"

#include <memory>
#include <optional>

#include "check/messages.h"
#include "definitions/file_names.h"
#include "errors/error.h"
#include "messages/check_report.h"
#include "run/refusals.h"
#include "text/bytes.h"
#include "text/new_file.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

constexpr std::size_t kPieceBytes = 1024 * 1024;

// True when the LF at bytes[at] follows no CR; prev_cr: the byte before bytes is a CR.
bool is_lone_lf(std::string_view bytes, std::size_t at, bool prev_cr) {
  return !(at == 0 ? prev_cr : bytes[at - 1] == '\r');
}

// The LFs without CR in name (0: nothing to mend), reading its bytes once.
std::uint64_t lone_line_feeds(platform::File& file) {
  std::string piece(kPieceBytes, '\0');
  std::uint64_t count = 0;
  bool prev_cr = false;
  for (std::uint64_t offset = 0;;) {
    const std::size_t n = file.read_at(offset, piece.data(), piece.size());
    if (n == 0) return count;
    const std::string_view bytes(piece.data(), n);
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
      if (is_lone_lf(bytes, at, prev_cr)) ++count;
    }
    prev_cr = bytes.back() == '\r';
    offset += n;
  }
}

// What became of one file.
enum class Mended { kMissing, kAlready, kMended };

struct Outcome {
  Mended mended = Mended::kMissing;
  std::uint64_t line_feeds = 0;
};

// Mends name, of role, as mend_line_ends tells.
Outcome mend_file(platform::FileService& fs, std::string_view name, FileRole role) {
  const ErrorSubject subject = subject_of(role, name);
  return about(subject, [&]() -> Outcome {
    if (!fs.exists(name)) return {};
    run::refuse_read_only(fs, name, role);
    // The version of the file read: a change after it is a change the move meets.
    std::string version;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    {
      const std::unique_ptr<platform::File> file = fs.open(name, platform::OpenKind::kRead);
      version = file->version();
      size = file->size();
      count = lone_line_feeds(*file);
    }
    if (count == 0) return {.mended = Mended::kAlready};
    text::TextFiles files(fs);
    text::NewFile mended(files, name, subject);
    bool end_byte = false;  // the file's last byte is the end-of-file byte, kept as the writer's
    std::uint64_t given = 0;
    {
      // Let go before the move: Windows moves nothing over a file that is open.
      const std::unique_ptr<platform::File> file = fs.open(name, platform::OpenKind::kRead);
      std::string piece(kPieceBytes, '\0');
      std::string out;
      bool prev_cr = false;
      for (std::uint64_t offset = 0; offset < size;) {
        std::size_t n = file->read_at(
            offset, piece.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - offset)));
        // Shorter than at its open: another program is changing it.
        if (n == 0) throw Error(err::kAccessDenied, subject_of(FileRole::kChanged, name));
        offset += n;
        if (offset == size && piece[n - 1] == text::bytes::kEndOfFile) {
          end_byte = true;
          --n;
        }
        out.clear();
        given += append_mended(std::string_view(piece.data(), n), prev_cr, out);
        if (n > 0) prev_cr = piece[n - 1] == '\r';
        mended.writer().write_lines(out);
      }
    }
    if (!end_byte) mended.writer().omit_end_byte();
    mended.finish();
    mended.commit(version);
    return {.mended = Mended::kMended, .line_feeds = given};
  });
}

}  // namespace

std::uint64_t append_mended(std::string_view bytes, bool prev_cr, std::string& out) {
  std::uint64_t given = 0;
  std::size_t from = 0;
  for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
       at = bytes.find('\n', at + 1)) {
    if (!is_lone_lf(bytes, at, prev_cr)) continue;
    out.append(bytes.substr(from, at - from));
    out += '\r';
    from = at;
    ++given;
  }
  out.append(bytes.substr(from));
  return given;
}

int mend_line_ends(platform::FileService& fs, Output& out) {
  // No conversion may work on the exchange files while they are mended: the run lock is held
  // from before the first look to the end, as a conversion holds it.
  std::unique_ptr<platform::FolderLock> lock;
  try {
    run::refuse_other_run(fs, kDrawingFile, lock);
  } catch (const Error& e) {
    out.line(messages::kMendOtherRunUtf8);
    out.flush();
    return e.number();
  }
  const struct {
    std::string_view name;
    FileRole role;
  } exchange[] = {{kDrawingFile, FileRole::kDrawing}, {kHeaderFile, FileRole::kHeader}};
  for (const auto& [name, role] : exchange) {
    const std::string shown_file = shown_name(name);
    try {
      const Outcome o = mend_file(fs, name, role);
      switch (o.mended) {
        case Mended::kMissing:
          out.line(format(messages::kMendMissingUtf8, {shown_file}));
          break;
        case Mended::kAlready:
          out.line(format(messages::kMendAlreadyUtf8, {shown_file}));
          break;
        case Mended::kMended:
          out.line(
              format(messages::kMendDoneUtf8, {shown_file, static_cast<long long>(o.line_feeds)}));
          break;
      }
    } catch (const Error& e) {
      const ErrorSubject& s = e.subject();
      out.line(format(messages::kMendFailedUtf8,
                      {shown_file, error_text(e.number()),
                       shown_name(s.file.empty() ? std::string(name) : s.file)}));
      out.flush();
      return e.number();
    }
  }
  out.flush();
  return 0;
}

}  // namespace penmap::check
