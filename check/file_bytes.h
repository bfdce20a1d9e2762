// What a definition file's bytes say as a whole, before any line is read: whether it was
// saved as Shift-JIS text at all, and the bytes the reading drops. The bytes are looked at a piece
// at a time, so a file of any size needs no more memory than one piece.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace penmap::check {

enum class FileNote {
  kUtf16,           // saved as UTF-16
  kBinary,          // not a text file
  kUtf8,            // saved as UTF-8 (Japanese text in it)
  kNulBytes,        // NUL bytes: the reading drops them
  kLineFeeds,       // line feeds without carriage returns that join lines into one
  kNoPair,          // the tool shows its message and ends
  kEditsLost,       // the default file was edited: the start writes it anew
  kByteOrderMark,   // for information: the UTF-8 byte-order mark before line 1 is passed over
  kFinalEndByte,    // for information: the final 0x1A is not read
  kWrittenAtStart,  // for information: what is read is the default file the start writes
};

class FileBytes {
 public:
  // The next piece of the file.
  void add(std::string_view bytes);
  // The notes on the whole file that its bytes give, in the order of the FileNote list.
  std::vector<FileNote> notes() const;
  // The NUL bytes, which the reading drops.
  std::uint64_t nul_bytes() const { return zeros_[0] + zeros_[1]; }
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
  unsigned char first_[3] = {0, 0, 0};
  unsigned char last_ = 0;
  // UTF-8: the continuation bytes still due, the bounds of the next one, and what was seen.
  int due_ = 0, sequence_ = 0;
  unsigned char next_low_ = 0x80, next_high_ = 0xBF;
  bool utf8_valid_ = true;
  // Sequences of two, and of three or four bytes (a byte-order mark counts as none).
  std::uint64_t utf8_short_ = 0, utf8_long_ = 0;
};

// The bytes of the file name as FileBytes sees them, read a piece at a time.
// REQUIRES: the file can be opened for reading (else its open's error is raised).
FileBytes scan_file(platform::FileService& fs, std::string_view name);

}  // namespace penmap::check
