// The text-file layer: every file of the tool is opened, written, read, tested for its end
// and closed here, by file number, with the tool's byte-level rules:
// lines end with CR LF when written and at CR when read, a file written ends with 0x1A,
// integers are written with a sign position and a trailing blank.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_service.h"

namespace penmap::text {

enum class Mode { kInput, kOutput, kAppend, kNewOutput };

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
  friend class TextFiles;
  struct Line {
    std::size_t begin, length;
  };
  std::string bytes_;
  std::vector<Line> lines_;
};

// One item of write_line: a byte string, written as it is, or a 16-bit integer, written as
// its sign position (blank or "-"), its digits and one blank.
using Item = std::variant<std::string_view, std::int16_t>;

class TextFiles {
 public:
  static constexpr int kMaxNumber = 255;
  static constexpr std::size_t kMaxName = platform::kMaxNameBytes;
  static constexpr std::size_t kMaxLine = 32767;

  explicit TextFiles(platform::FileService& fs);
  // Closes what is still open, as close_all() does, swallowing errors.
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  // Opens name in mode under number (1..255: else 50; in use: 52; name over 260 bytes or
  // with "*" or "?": 55).
  void open(std::string_view name, Mode mode, int number);
  // Opens name for input under number, for a caller that tells a failure instead of raising
  // it: the error number open raises, else 0.
  int try_open_input(std::string_view name, int number);
  // Writes the items one after the other, then CR LF.
  void write_line(int number, std::initializer_list<Item> items);
  void write_line(int number, std::string_view line);
  // Writes lines already in written form: each line of lines ends with CR LF.
  void write_lines(int number, std::string_view lines);
  // The next line without its line end (54 at the end, 15 over 32,767 bytes).
  std::string read_line(int number);
  // The same into out, reusing its storage.
  void read_line(int number, std::string& out);
  // Reads lines as read_line does and appends them to lines until the file is at its end,
  // lines holds max_lines lines or max_bytes bytes. Returns how many it read. On an error
  // the lines read before it are in lines.
  std::size_t read_lines(int number, LineBuffer& lines, std::size_t max_lines,
                         std::size_t max_bytes);
  // True when nothing is left to read (a lone final 0x1A counts as nothing).
  bool at_end(int number);
  // Writes 0x1A for the writing modes, closes, frees the number. Not open: nothing.
  void close(int number);
  // The same, and the file with its 0x1A is on stable storage before it is let go, so that it
  // outlives a power cut. The number is free even when that fails.
  void close_and_sync(int number);
  // The same, but the file is not let go: it is handed back still open, so that its writer's
  // hold on it lasts until the caller drops it (57 when not open).
  std::unique_ptr<platform::File> close_and_keep(int number);
  // Closes every open file; the first error is raised after all are closed.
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

  bool is_open(int number) const;

 private:
  struct OpenFile;
  OpenFile& get(int number);
  void close_file(int number, bool sync);

  platform::FileService& fs_;
  std::array<std::unique_ptr<OpenFile>, kMaxNumber + 1> files_;
};

// The full path of the folder the program works in (the current directory), told by the full
// path of name, a name without a folder; empty when it has none in code page 932. "C:\" and
// "/" keep their separator.
std::string working_folder(platform::FileService& fs, std::string_view name);

}  // namespace penmap::text
