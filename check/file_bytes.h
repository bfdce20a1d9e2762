// What a definition file's bytes say as a whole, before any line is read: its line ends,
// and whether it was saved as Shift-JIS text at all. The bytes are looked at a piece at a
// time, so a file of any size needs no more memory than one piece.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace penmap::check {

enum class FileNote {
  kLineFeeds,       // line feeds without carriage returns: one long line
  kUtf8,            // saved as UTF-8
  kUtf16,           // saved as UTF-16
  kBinary,          // not a text file
  kNoPair,          // the tool shows its message and ends
  kEditsLost,       // the default file was edited: the start writes it anew
  kFinalEndByte,    // for information: the final 0x1A is not read
  kWrittenAtStart,  // for information: what is read is the default file the start writes
};

class FileBytes {
 public:
  // The next piece of the file.
  void add(std::string_view bytes);
  // The notes on the whole file, in the order of the FileNote list.
  std::vector<FileNote> notes() const;
  // True when the file is no Shift-JIS text (UTF-16, or not text): its lines, read as
  // such, tell nothing.
  bool unreadable() const { return is_utf16() || is_binary(); }

 private:
  bool is_utf16() const;
  bool is_binary() const;
  bool is_utf8() const;

  std::uint64_t size_ = 0;
  std::uint64_t zeros_[2] = {0, 0};  // NUL bytes at even and odd offsets
  std::uint64_t controls_ = 0;       // control bytes no text file holds
  bool bom16_ = false, bom8_ = false;
  bool line_feed_alone_ = false;
  unsigned char first_[3] = {0, 0, 0};
  unsigned char last_ = 0;
  // UTF-8: the continuation bytes still due, the bounds of the next one, and what was seen.
  int due_ = 0;
  unsigned char next_low_ = 0x80, next_high_ = 0xBF;
  bool utf8_valid_ = true;
  bool utf8_long_ = false;  // a sequence of three or four bytes
};

// The bytes of the file name as FileBytes sees them, read a piece at a time.
// REQUIRES: the file can be opened for reading (else its open's error is raised).
FileBytes scan_file(platform::FileService& fs, std::string_view name);

}  // namespace penmap::check
