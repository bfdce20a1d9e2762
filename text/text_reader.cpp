// The reading side of the text-file layer: lines end at CR (a CR LF pair is one line end),
// NUL bytes are dropped, and a final 0x1A ends the data.
#include <bit>

#include <algorithm>
#include <cstring>

#include "errors/error.h"
#include "text/line_cut.h"
#include "text/on_error.h"
#include "text/open_file.h"
#include "text/text_file.h"

namespace penmap::text {

void OpenFile::read_line(std::string& out) {
  if (pos >= size) throw Error(err::kPastEnd);
  out.clear();
  const auto take = [&](const char* bytes, std::size_t n) {
    if (n > TextFiles::kMaxLine - out.size()) {
      const std::size_t fits = TextFiles::kMaxLine - out.size();
      out.append(bytes, fits);
      pos += fits;
      throw Error(err::kStringTooLong);
    }
    out.append(bytes, n);
    pos += n;
  };
  while (pos < size) {
    load();
    // Ordinary bytes run up to a CR, a NUL or an end-of-file byte.
    const char* p = block.get() + (pos - block_at);
    const std::uint64_t block_end = block_at + block_len;
    const auto avail = static_cast<std::size_t>((block_end < size ? block_end : size) - pos);
    const std::size_t i = bytes::line_stop(p, avail);
    take(p, i);
    if (i == avail) continue;
    const char c = p[i];
    if (c == '\r') {
      ++pos;
      if (peek() == '\n') ++pos;
      return;
    }
    if (c == '\0') {
      ++pos;
    } else if (pos + 1 == size) {  // a final end-of-file byte ends the data
      ++pos;
      return;
    } else {
      take(p + i, 1);
    }
  }
}

std::size_t OpenFile::read_lines(LineBuffer& lines, std::size_t max_lines, std::size_t max_bytes) {
  std::size_t read = 0;
  while (lines.size() < max_lines && lines.bytes() < max_bytes) {
    if (at_end()) break;
    load();
    // The usual lines, ended by CR before the block's end with no NUL or end-of-file
    // byte in them, go in as one run of the block's bytes. The stop bytes are found 64
    // bytes at a time.
    const char* const run = block.get() + (pos - block_at);
    const std::uint64_t block_end = block_at + block_len;
    const auto avail = static_cast<std::size_t>((block_end < size ? block_end : size) - pos);
    const std::size_t base = lines.bytes_.size();
    const std::size_t room = max_bytes - lines.bytes();
    std::size_t at = 0;  // where the next line begins
    bool usual = true;
    for (std::size_t window = 0; usual && window < avail; window += 64) {
      std::uint64_t stops = avail - window >= 64
                                ? bytes::line_stops64(run + window)
                                : bytes::line_stops_short(run + window, avail - window);
      for (; stops != 0; stops &= stops - 1) {
        const std::size_t stop = window + static_cast<std::size_t>(std::countr_zero(stops));
        if (lines.size() >= max_lines || at >= room || run[stop] != '\r' || stop + 1 >= avail ||
            stop - at > TextFiles::kMaxLine) {
          usual = false;
          break;
        }
        lines.lines_.push_back({base + at, stop - at});
        at = stop + 1 + (run[stop + 1] == '\n' ? 1 : 0);
        ++read;
        ++lines_read;
      }
    }
    if (at != 0) {
      lines.bytes_.append(run, at);
      pos += at;
      continue;
    }
    // Any other line the way read_line goes.
    read_line(line);
    lines.add(line);
    ++read;
    ++lines_read;
  }
  return read;
}

std::size_t drop_nuls(char* p, std::size_t n) {
  char* const end = p + n;
  char* q = static_cast<char*>(std::memchr(p, '\0', n));
  if (q == nullptr) return n;
  for (const char* r = q; r < end; ++r) {
    if (*r != '\0') *q++ = *r;
  }
  return static_cast<std::size_t>(q - p);
}

Reader::Piece OpenFile::read_piece(char* into, std::size_t n) {
  Reader::Piece piece;
  const std::uint64_t want = std::min<std::uint64_t>(n, size - pos);
  try {
    while (piece.bytes < want) {
      const std::size_t got =
          file->read_at(pos, into + piece.bytes, static_cast<std::size_t>(want - piece.bytes));
      // A file that is shorter now than at its open has lost data under the reader.
      if (got == 0) throw Error(err::kPastEnd);
      piece.bytes += got;
      pos += got;
    }
  } catch (const Error&) {
    // Where a read of blocks would have failed: the first block that cannot be read is
    // the place of the error, the blocks before it are data.
    for (;;) {
      const auto n_block =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, want - piece.bytes));
      if (n_block == 0) break;
      std::size_t got = 0;
      try {
        got = file->read_at(pos, into + piece.bytes, n_block);
        if (got == 0) throw Error(err::kPastEnd);
      } catch (const Error&) {
        piece.error = std::current_exception();
        break;
      }
      piece.bytes += got;
      pos += got;
    }
  }
  piece.data_end = piece.error == nullptr && pos >= size;
  return piece;
}

Reader::Reader(TextFiles& files, std::unique_ptr<OpenFile> file)
    : files_(&files), file_(std::move(file)) {}

Reader::Reader(Reader&& other) noexcept : files_(other.files_), file_(std::move(other.file_)) {}

Reader::~Reader() = default;

void Reader::close() { file_.reset(); }

int Reader::lines_read() const { return file_->lines_read; }

ErrorSubject Reader::subject(int line) const {
  ErrorSubject s = file_->subject;
  s.line = line;
  return s;
}

// Errors of a read are about the line it was reading: the one after the last read.
template <typename Body>
decltype(auto) Reader::reading(Body&& body) {
  try {
    return flushing_on_error(*files_, body);
  } catch (Error& e) {
    e.about(subject(file_->lines_read + 1));
    throw;
  }
}

std::string Reader::read_line() {
  std::string line;
  read_line(line);
  return line;
}

void Reader::read_line(std::string& out) {
  reading([&] {
    file_->read_line(out);
    ++file_->lines_read;
  });
}

std::size_t Reader::read_lines(LineBuffer& lines, std::size_t max_lines, std::size_t max_bytes) {
  return reading([&] { return file_->read_lines(lines, max_lines, max_bytes); });
}

Reader::Piece Reader::read_piece(char* into, std::size_t n) { return file_->read_piece(into, n); }

std::uint64_t Reader::unread() const {
  return file_->pos < file_->size ? file_->size - file_->pos : 0;
}

bool Reader::at_end() {
  return reading([&] { return file_->at_end(); });
}

}  // namespace penmap::text
