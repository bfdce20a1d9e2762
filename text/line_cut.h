// The lines of a piece of a file read in one go, cut exactly as read_line cuts them: a line
// ends at CR (an LF right after it belongs to the line end), NUL bytes are dropped, an
// end-of-file byte as the last byte of the data ends it, and a line of more than 32,767 bytes
// cannot be read (15). Pieces are cut by whoever reads the file (the main thread); the lines
// of a piece are found by whoever converts it (a worker).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/bytes.h"
#include "text/field_split.h"
#include "text/text_file.h"

namespace penmap::text {

// How a piece ends.
enum class PieceEnd {
  kLineEnd,     // after a CR (and its LF): more of the file follows
  kDataEnd,     // at the end of the data: its last line may have no line end
  kUnreadable,  // where the file could not be read further: the line there cannot be read
  kTooLong,     // inside a line already over 32,767 bytes
};

// How the lines of a piece were taken.
enum class CutStop {
  kNone,        // every line of the piece was taken
  kTaken,       // the caller stopped at the line it was given, which counts as taken
  kTooLong,     // the line after those taken is over 32,767 bytes (15)
  kUnreadable,  // the line after those taken could not be read
};

struct Cut {
  std::size_t lines = 0;  // lines taken
  CutStop stop = CutStop::kNone;
};

// n bytes at p without their NULs, moved down in place; returns how many are left.
std::size_t drop_nuls(char* p, std::size_t n);

namespace detail {

// Both cuts; with_maps: the line ends are found with the field maps.
template <bool with_maps, typename Take>
Cut take_lines(const char* p, std::size_t n, PieceEnd end, std::string& scratch, Take&& take) {
  Cut cut;
  std::size_t at = 0;
  // At the end of the data, a last end-of-file byte is no line's byte.
  const std::size_t data =
      end == PieceEnd::kDataEnd && n > 0 && p[n - 1] == bytes::kEndOfFile ? n - 1 : n;
  FieldMap map;
  while (at < n) {
    const std::size_t begin = at;
    const FieldMap* mapped = nullptr;
    std::size_t stop;
    if (with_maps && data - begin >= 64) {
      // The line's field bytes and blanks and its end in one look at 64 bytes.
      const bytes::Masks m = bytes::classify64(p + begin);
      const std::size_t s = bytes::line_stop64(p + begin, m);
      if (s < 64) {
        stop = begin + s;
        if (p[stop] == '\r') {
          map = field_map(m, s);
          mapped = &map;
        }
      } else {
        stop = begin + 64 + bytes::line_stop(p + begin + 64, data - begin - 64);
      }
    } else {
      stop = begin + bytes::line_stop(p + begin, data - begin);
    }
    std::string_view line(p + begin, stop - begin);
    if (stop < data && p[stop] != '\r') {
      // A NUL or an end-of-file byte inside the line: the slow way, byte by byte.
      scratch.assign(p + begin, stop - begin);
      for (; stop < data && p[stop] != '\r'; ++stop) {
        if (p[stop] != '\0') scratch.push_back(p[stop]);
      }
      line = scratch;
    }
    if (line.size() > TextFiles::kMaxLine) {
      cut.stop = CutStop::kTooLong;
      return cut;
    }
    if (stop == data) {
      // No line end in the piece: the last line of the data, else a line not read whole.
      if (end != PieceEnd::kDataEnd) break;
      if (stop == begin && data < n && begin == n - 1) return cut;  // a lone end-of-file byte
      at = n;
    } else {
      at = stop + 1;
      if (at < n && p[at] == '\n') {
        ++at;
      } else if (at == n && end == PieceEnd::kUnreadable) {
        break;  // whether an LF follows cannot be read: the line is not read whole
      }
    }
    ++cut.lines;
    if (!take(line, begin, stop, mapped)) {
      cut.stop = CutStop::kTaken;
      return cut;
    }
  }
  if (end == PieceEnd::kUnreadable || end == PieceEnd::kTooLong) {
    cut.stop = end == PieceEnd::kTooLong ? CutStop::kTooLong : CutStop::kUnreadable;
  }
  return cut;
}

}  // namespace detail

// Calls take(line, raw_begin, raw_end, map) for each line of the n bytes at p, a piece that
// starts at a line start and ends as end tells: line is the line's bytes (a view into p, or
// into scratch when it held a NUL), [raw_begin, raw_end) where they stood in p, line end
// excluded; map, when not null, is field_map(line), found as the line end was (for most
// lines of kFieldMapLimit bytes or fewer). take returns false to stop after that line.
template <typename Take>
Cut cut_mapped_lines(const char* p, std::size_t n, PieceEnd end, std::string& scratch,
                     Take&& take) {
  return detail::take_lines<true>(p, n, end, scratch, take);
}

// The same for a caller that wants no map (it finds the line ends alone, more cheaply):
// take(line, raw_begin, raw_end).
template <typename Take>
Cut cut_lines(const char* p, std::size_t n, PieceEnd end, std::string& scratch, Take&& take) {
  return detail::take_lines<false>(p, n, end, scratch,
                                   [&](std::string_view line, std::size_t from, std::size_t to,
                                       const FieldMap*) { return take(line, from, to); });
}

}  // namespace penmap::text
