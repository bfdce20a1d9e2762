#include "text/text_file.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <exception>
#include <utility>

#include "errors/error.h"
#include "text/bytes.h"
#include "text/on_error.h"
#include "text/strings.h"

namespace penmap::text {
namespace {

constexpr char kEndOfFile = '\x1a';
// Reads are taken from the file in blocks of this size; written bytes are held back up to
// this size (and never across an error, a flush_all() or a close).
constexpr std::size_t kBlock = 64 * 1024;

bool writes(Mode mode) { return mode != Mode::kInput; }

platform::OpenKind kind_of(Mode mode) {
  switch (mode) {
    case Mode::kInput:
      return platform::OpenKind::kRead;
    case Mode::kOutput:
      return platform::OpenKind::kWriteTruncate;
    case Mode::kAppend:
      return platform::OpenKind::kReadWrite;
    case Mode::kNewOutput:
      break;
  }
  return platform::OpenKind::kWriteNew;
}

}  // namespace

struct TextFiles::OpenFile {
  Mode mode = Mode::kInput;
  std::unique_ptr<platform::File> file;
  // The position as the caller sees it: written bytes still held count as written.
  std::uint64_t pos = 0;
  // Input: the length taken at open.
  std::uint64_t size = 0;
  // Input: the block of the file at offset block_at.
  std::unique_ptr<char[]> block;
  std::uint64_t block_at = 0;
  std::size_t block_len = 0;
  // Input: where read_lines reads a line that is not in the block whole.
  std::string line;
  // Writing modes: bytes not yet written, the last held bytes ending at pos.
  std::unique_ptr<char[]> held;
  std::size_t held_len = 0;

  // Makes the byte at pos (< size) available in block. A file that is shorter now than at
  // its open has lost data under the reader (another program, another run): its data does
  // not end there, the read fails.
  void load() {
    if (pos >= block_at && pos < block_at + block_len) return;
    block_at = pos;
    block_len = file->read_at(pos, block.get(), kBlock);
    if (block_len == 0) throw Error(err::kPastEnd);
  }

  // The byte at pos, or -1 at the end of the data.
  int peek() {
    if (pos >= size) return -1;
    load();
    return static_cast<unsigned char>(block[pos - block_at]);
  }

  // Input: nothing is left to read (a lone final end-of-file byte counts as nothing).
  bool at_end() { return pos >= size || (pos + 1 == size && peek() == kEndOfFile); }

  void flush() {
    if (held_len == 0) return;
    const std::size_t n = held_len;
    // Dropped even when the write fails: the error is raised once, like a direct write's.
    held_len = 0;
    file->write_at(pos - n, held.get(), n);
  }

  void put(const char* data, std::size_t n) {
    if (held_len + n > kBlock) {
      flush();
      if (n >= kBlock) {
        file->write_at(pos, data, n);
        pos += n;
        return;
      }
    }
    std::memcpy(held.get() + held_len, data, n);
    held_len += n;
    pos += n;
    if (held_len == kBlock) flush();
  }
  void put(std::string_view s) { put(s.data(), s.size()); }

  // s and CR LF, in one copy when they fit in what is held.
  void put_line(std::string_view s) {
    if (held_len + s.size() + 2 > kBlock) {
      put(s);
      put("\r\n", 2);
      return;
    }
    char* const p = bytes::copy(held.get() + held_len, s.data(), s.size());
    p[0] = '\r';
    p[1] = '\n';
    held_len += s.size() + 2;
    pos += s.size() + 2;
    if (held_len == kBlock) flush();
  }

  // Writes the end-of-file byte for the writing modes; the caller then drops the file.
  void finish() {
    if (writes(mode)) put(&kEndOfFile, 1);
    flush();
  }
};

TextFiles::TextFiles(platform::FileService& fs) : fs_(fs) {}

TextFiles::~TextFiles() {
  try {
    close_all();
  } catch (...) {
    // Nothing is left to report to.
  }
}

TextFiles::OpenFile& TextFiles::get(int number) {
  if (number < 1 || number > kMaxNumber) throw Error(err::kBadFileNumber);
  OpenFile* f = files_[static_cast<std::size_t>(number)].get();
  if (f == nullptr) throw Error(err::kNotOpen);
  return *f;
}

bool TextFiles::is_open(int number) const {
  return number >= 1 && number <= kMaxNumber && files_[static_cast<std::size_t>(number)];
}

int TextFiles::try_open_input(std::string_view name, int number) {
  try {
    open(name, Mode::kInput, number);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

void TextFiles::open(std::string_view name, Mode mode, int number) {
  flushing_on_error(*this, [&] {
    if (name.empty() || platform::name_fault(name) != platform::NameFault::kNone) {
      throw Error(err::kBadFileName);
    }
    if (number < 1 || number > kMaxNumber) throw Error(err::kBadFileNumber);
    auto& slot = files_[static_cast<std::size_t>(number)];
    if (slot) throw Error(err::kFileInUse);
    // A file opened now must see every byte written so far through the other numbers.
    flush_all();

    auto f = std::make_unique<OpenFile>();
    f->mode = mode;
    f->file = fs_.open(name, kind_of(mode));
    if (mode == Mode::kInput) {
      f->size = f->file->size();
      f->block = std::make_unique<char[]>(kBlock);
      // Lines across a block's end go here: room for the usual ones from the start.
      f->line.reserve(256);
    } else {
      f->held = std::make_unique<char[]>(kBlock);
    }
    if (mode == Mode::kAppend) {
      // Appending goes on over a final end-of-file byte, so none is left inside the data.
      f->pos = f->file->size();
      char last = 0;
      if (f->pos > 0 && f->file->read_at(f->pos - 1, &last, 1) == 1 && last == kEndOfFile) {
        --f->pos;
      }
    }
    slot = std::move(f);
  });
}

void TextFiles::write_line(int number, std::initializer_list<Item> items) {
  flushing_on_error(*this, [&] {
    OpenFile& f = get(number);
    if (!writes(f.mode)) throw Error(err::kBadFileMode);
    for (const Item& item : items) {
      if (const auto* s = std::get_if<std::string_view>(&item)) {
        f.put(*s);
      } else {
        // An integer item: the number text and one blank.
        char digits[kNumberTextMax + 1];
        char* end = put_number_text(digits, std::get<std::int16_t>(item));
        *end++ = ' ';
        f.put(digits, static_cast<std::size_t>(end - digits));
      }
    }
    f.put("\r\n", 2);
  });
}

void TextFiles::write_line(int number, std::string_view line) {
  flushing_on_error(*this, [&] {
    OpenFile& f = get(number);
    if (!writes(f.mode)) throw Error(err::kBadFileMode);
    f.put_line(line);
  });
}

void TextFiles::write_lines(int number, std::string_view lines) {
  flushing_on_error(*this, [&] {
    OpenFile& f = get(number);
    if (!writes(f.mode)) throw Error(err::kBadFileMode);
    f.put(lines);
  });
}

std::string TextFiles::read_line(int number) {
  std::string line;
  read_line(number, line);
  return line;
}

void TextFiles::read_line(int number, std::string& out) {
  flushing_on_error(*this, [&] {
    OpenFile& f = get(number);
    if (f.mode != Mode::kInput) throw Error(err::kBadFileMode);
    if (f.pos >= f.size) throw Error(err::kPastEnd);
    out.clear();
    const auto take = [&](const char* bytes, std::size_t n) {
      if (n > kMaxLine - out.size()) {
        const std::size_t fits = kMaxLine - out.size();
        out.append(bytes, fits);
        f.pos += fits;
        throw Error(err::kStringTooLong);
      }
      out.append(bytes, n);
      f.pos += n;
    };
    while (f.pos < f.size) {
      f.load();
      // Ordinary bytes run up to a CR, a NUL or an end-of-file byte.
      const char* p = f.block.get() + (f.pos - f.block_at);
      const std::uint64_t block_end = f.block_at + f.block_len;
      const auto avail =
          static_cast<std::size_t>((block_end < f.size ? block_end : f.size) - f.pos);
      const std::size_t i = bytes::line_stop(p, avail);
      take(p, i);
      if (i == avail) continue;
      const char c = p[i];
      if (c == '\r') {
        ++f.pos;
        if (f.peek() == '\n') ++f.pos;
        return;
      }
      if (c == '\0') {
        ++f.pos;
      } else if (f.pos + 1 == f.size) {  // a final end-of-file byte ends the data
        ++f.pos;
        return;
      } else {
        take(p + i, 1);
      }
    }
  });
}

std::size_t TextFiles::read_lines(int number, LineBuffer& lines, std::size_t max_lines,
                                  std::size_t max_bytes) {
  std::size_t read = 0;
  flushing_on_error(*this, [&] {
    OpenFile& f = get(number);
    if (f.mode != Mode::kInput) throw Error(err::kBadFileMode);
    while (lines.size() < max_lines && lines.bytes() < max_bytes) {
      if (f.at_end()) return;
      f.load();
      // The usual lines, ended by CR before the block's end with no NUL or end-of-file
      // byte in them, go in as one run of the block's bytes. The stop bytes are found 64
      // bytes at a time.
      const char* const run = f.block.get() + (f.pos - f.block_at);
      const std::uint64_t block_end = f.block_at + f.block_len;
      const auto avail =
          static_cast<std::size_t>((block_end < f.size ? block_end : f.size) - f.pos);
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
              stop - at > kMaxLine) {
            usual = false;
            break;
          }
          lines.lines_.push_back({base + at, stop - at});
          at = stop + 1 + (run[stop + 1] == '\n' ? 1 : 0);
          ++read;
        }
      }
      if (at != 0) {
        lines.bytes_.append(run, at);
        f.pos += at;
        continue;
      }
      // Any other line the way read_line goes.
      read_line(number, f.line);
      lines.add(f.line);
      ++read;
    }
  });
  return read;
}

bool TextFiles::at_end(int number) {
  return flushing_on_error(*this, [&] {
    OpenFile& f = get(number);
    if (f.mode != Mode::kInput) throw Error(err::kBadFileMode);
    return f.at_end();
  });
}

void TextFiles::close(int number) { close_file(number, false); }

void TextFiles::close_and_sync(int number) { close_file(number, true); }

std::unique_ptr<platform::File> TextFiles::close_and_keep(int number) {
  std::unique_ptr<platform::File> kept;
  flushing_on_error(*this, [&] {
    if (number < 1 || number > kMaxNumber) throw Error(err::kBadFileNumber);
    std::unique_ptr<OpenFile> f = std::move(files_[static_cast<std::size_t>(number)]);
    if (!f) throw Error(err::kNotOpen);
    f->finish();
    f->file->sync();
    kept = std::move(f->file);
  });
  return kept;
}

void TextFiles::close_file(int number, bool sync) {
  flushing_on_error(*this, [&] {
    if (number < 1 || number > kMaxNumber) throw Error(err::kBadFileNumber);
    // The number is free and the file closed even when its last write fails.
    std::unique_ptr<OpenFile> f = std::move(files_[static_cast<std::size_t>(number)]);
    if (!f) return;
    f->finish();
    if (sync) f->file->sync();
  });
}

void TextFiles::close_all() {
  std::exception_ptr first;
  for (auto& slot : files_) {
    if (!slot) continue;
    std::unique_ptr<OpenFile> f = std::move(slot);
    try {
      f->finish();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void TextFiles::flush_all() {
  std::exception_ptr first;
  for (auto& slot : files_) {
    if (!slot) continue;
    try {
      slot->flush();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace penmap::text
