// The text-file layer: every file of the tool is opened, written, read, tested for its end
// and closed here, with the tool's byte-level rules:
// lines end with CR LF when written and at CR when read, a file written ends with 0x1A,
// integers are written with a sign position and a trailing blank.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "errors/error_subject.h"
#include "platform/file_service.h"

namespace penmap::text {

// Lines read in one call, stored end to end (with whatever stood between them in the file).
class LineBuffer {
 public:
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  // The bytes held, line ends and all.
  std::size_t bytes() const { return bytes_.size(); }
  std::string_view line(std::size_t i) const {
    return std::string_view(bytes_.data() + lines_[i].begin, lines_[i].length);
  }
  // The bytes from the start of line first to the end of line end-1.
  std::size_t span(std::size_t first, std::size_t end) const {
    return first == end ? 0 : lines_[end - 1].begin + lines_[end - 1].length - lines_[first].begin;
  }
  // Keeps the storage.
  void clear() {
    bytes_.clear();
    lines_.clear();
  }
  void add(std::string_view line) {
    lines_.push_back({bytes_.size(), line.size()});
    bytes_.append(line);
  }

 private:
  friend struct OpenFile;
  struct Line {
    std::size_t begin, length;
  };
  std::string bytes_;
  std::vector<Line> lines_;
};

// One item of write_line: a byte string, written as it is, or a 16-bit integer, written as
// its sign position (blank or "-"), its digits and one blank.
using Item = std::variant<std::string_view, std::int16_t>;

class TextFiles;
struct OpenFile;

// How a writer opens its file.
enum class WriteMode {
  kTruncate,  // created or emptied
  kAppend,    // created empty if missing, else written on after its last byte (a final 0x1A
              // is written over)
  kNew,       // must not exist (64)
};

// A file open for reading lines. Every error it raises is about its file, at the line it was
// reading. Closed by its destructor, or by close().
// REQUIRES: the TextFiles that opened it outlives it; no call but close() and the destructor
// follows close() or a move from it.
class Reader {
 public:
  Reader(Reader&&) noexcept;
  Reader& operator=(Reader&&) = delete;
  ~Reader();

  // The next line without its line end (54 at the end, 15 over 32,767 bytes).
  std::string read_line();
  // The same into out, reusing its storage.
  void read_line(std::string& out);
  // Reads lines as read_line does and appends them to lines until the file is at its end,
  // lines holds max_lines lines or max_bytes bytes. Returns how many it read. On an error
  // the lines read before it are in lines.
  std::size_t read_lines(LineBuffer& lines, std::size_t max_lines, std::size_t max_bytes);
  // True when nothing is left to read (a lone final 0x1A counts as nothing).
  bool at_end();

  // The bytes of the file as they stand, for a caller that cuts the lines itself
  // (cut_lines): read_piece reads up to n bytes from where the last piece ended into into.
  // An error stops it at the first byte that cannot be read, as a block read would meet it;
  // the error is about no line yet. Lines read so far do not count these.
  struct Piece {
    std::size_t bytes = 0;     // read into into
    bool data_end = false;     // the piece reaches the end of the data
    std::exception_ptr error;  // the bytes after it could not be read
  };
  Piece read_piece(char* into, std::size_t n);
  // The bytes of the length taken at open not read yet.
  std::uint64_t unread() const;
  // The lines read so far.
  int lines_read() const;
  // What an error of the file at line (from 1; 0 for none) is about.
  ErrorSubject subject(int line = 0) const;
  // The version of the file opened, as it was when its length was taken: what it bears
  // under its name while it is the file read (FileService::version). REQUIRES: open.
  const std::string& version() const;
  // Lets the file go (nothing when it is let go already). REQUIRES: no read follows.
  void close();

 private:
  friend class TextFiles;
  Reader(TextFiles& files, std::unique_ptr<OpenFile> file);
  template <typename Body>
  decltype(auto) reading(Body&& body);

  TextFiles* files_;
  std::unique_ptr<OpenFile> file_;
};

// A file open for writing lines. Every error it raises is about the subject it was opened
// with. Its destructor closes it as close() does; an error of that close is raised by the
// TextFiles' close_all().
// REQUIRES: the TextFiles that opened it outlives it; no call but is_open() and the
// destructor follows its close or a move from it.
class Writer {
 public:
  Writer(Writer&&) noexcept;
  Writer& operator=(Writer&&) = delete;
  ~Writer();

  // Writes the items one after the other, then CR LF.
  void write_line(std::initializer_list<Item> items);
  void write_line(std::string_view line);
  // Writes lines already in written form: each line of lines ends with CR LF.
  void write_lines(std::string_view lines);
  // The close writes no end-of-file byte: for a file that takes the place of one whose
  // bytes, their end too, are kept as they were. REQUIRES: the writer is open.
  void omit_end_byte() { file_end_byte(false); }
  // Writes 0x1A and lets the file go. The file is closed even when its last write fails.
  // REQUIRES (for each close): the writer is open.
  void close();
  // The same, and the file with its 0x1A is on stable storage before it is let go, so that it
  // outlives a power cut.
  void close_and_sync();
  // The same, but the file is not let go: it is handed back still open, so that its writer's
  // hold on it lasts until the caller drops it.
  std::unique_ptr<platform::File> close_and_keep();
  bool is_open() const { return file_ != nullptr; }
  const ErrorSubject& subject() const;

 private:
  friend class TextFiles;
  Writer(TextFiles& files, std::unique_ptr<OpenFile> file);
  std::unique_ptr<OpenFile> take();  // unregistered, 0x1A written; raises the write's error
  void file_end_byte(bool written);

  TextFiles* files_;
  std::unique_ptr<OpenFile> file_;
};

// The program's files: every file is opened here, as a Reader or a Writer that the caller
// holds. Bytes written are held in memory up to a block; every error leaves this layer only
// after the bytes held for every open writer are in their files (an error of that flush goes
// first, as it belongs to earlier writes).
class TextFiles {
 public:
  static constexpr std::size_t kMaxName = platform::kMaxNameBytes;
  static constexpr std::size_t kMaxLine = 32767;

  explicit TextFiles(platform::FileService& fs);
  // REQUIRES: no Reader or Writer of it is left.
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  // Opens name for reading (63 when missing; name over 260 bytes, empty or with "*" or "?":
  // 55). Its errors, the open's too, are about subject (the file name and role of).
  Reader read(std::string_view name, FileRole role = FileRole::kNone);
  // Opens name for writing in mode. Its errors, the open's too, are about subject, which
  // may name another file: a new file is told by the file it stands for.
  Writer write(std::string_view name, WriteMode mode, ErrorSubject subject);
  // Raises the first error of a writer that closed in its destructor, once.
  void close_all();
  // Pushes written bytes held in memory to the files.
  void flush_all();
  // True when name is a file the system keeps from being deleted or replaced by its
  // read-only mark (Windows).
  bool is_read_only(std::string_view name);
  // True when anything bears name: a file, a folder, a link, dangling or not (a link is
  // there, whatever it points to).
  bool exists(std::string_view name);
  // Puts the entries of the folder that holds name (files created, renamed, deleted in it)
  // on stable storage.
  void sync_folder_of(std::string_view name);

  // The file services under it, for what they tell of names and folders.
  platform::FileService& service() { return fs_; }

 private:
  friend class Reader;
  friend class Writer;
  friend class NewFile;
  void forget(OpenFile* file);
  void keep_error(std::exception_ptr error);

  platform::FileService& fs_;
  std::vector<OpenFile*> writers_;  // open, in the order opened
  std::exception_ptr close_error_;
};

// The full path of the folder the program works in (the current directory), told by the full
// path of name, a name without a folder; empty when it has none in code page 932. "C:\" and
// "/" keep their separator.
std::string working_folder(platform::FileService& fs, std::string_view name);

}  // namespace penmap::text
