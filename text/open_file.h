// The state of one open file of the text-file layer, shared by its reader and its writer
// sources; no other layer sees it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "errors/error.h"
#include "errors/error_subject.h"
#include "platform/file_service.h"
#include "text/bytes.h"
#include "text/text_file.h"

namespace penmap::text {

constexpr char kEndOfFile = '\x1a';
// Reads are taken from the file in blocks of this size; written bytes are held back up to
// this size (and never across an error, a flush_all() or a close).
constexpr std::size_t kBlock = 64 * 1024;

struct OpenFile {
  bool writes = false;
  bool end_byte = true;  // writing: the end-of-file byte is written at the close
  ErrorSubject subject;
  int lines_read = 0;  // input
  std::unique_ptr<platform::File> file;
  // The position as the caller sees it: written bytes still held count as written.
  std::uint64_t pos = 0;
  // Input: the length taken at open, and the file's version no later.
  std::uint64_t size = 0;
  std::string version;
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

  // Input: the next line into out; REQUIRES: pos < size.
  void read_line(std::string& out);
  // Input: the next bytes as they stand, as Reader::read_piece.
  Reader::Piece read_piece(char* into, std::size_t n);
  // Input: lines into lines, as Reader::read_lines.
  std::size_t read_lines(LineBuffer& lines, std::size_t max_lines, std::size_t max_bytes);

  // Writes the end-of-file byte for the writing modes; the caller then drops the file.
  void finish() {
    if (writes && end_byte) put(&kEndOfFile, 1);
    flush();
  }
};

}  // namespace penmap::text
