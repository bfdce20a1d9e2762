#include "conversion/batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/line_converter.h"
#include "definitions/tables_testing.h"
#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "text/text_file.h"

namespace penmap {
namespace {

using namespace std::string_literals;

// What the record loop makes of a file: the written form of the lines it takes, and the
// error it stops with and its line (0 for none).
struct Taken {
  std::string written;
  int error = 0;
  int line = 0;
  bool operator==(const Taken&) const = default;
};

// The file line after line through read_line, each line converted on its own.
// opened: what happens to the file once it is open.
Taken line_by_line(
    text::TextFiles& files, const PairTables& tables, const std::function<void()>& opened = [] {}) {
  text::Reader in = files.read("d", FileRole::kDrawing);
  opened();
  Taken t;
  text::FieldViews fields;
  std::string line, buffer;
  try {
    while (!in.at_end()) {
      in.read_line(line);
      t.written += converted_line(line, fields, Direction::kColourToWidth, tables, buffer);
      t.written += "\r\n";
    }
  } catch (const Error& e) {
    t.error = e.number();
    // A read's error is about its line; converting one is about the line just read.
    t.line = e.subject().line != 0 ? e.subject().line : in.lines_read();
  }
  return t;
}

// The same through run_pieces and convert_piece, on workers workers, read on a thread of
// its own or not.
Taken by_pieces(
    text::TextFiles& files, const PairTables& tables, unsigned workers, bool read_apart,
    const std::function<void()>& opened = [] {}) {
  text::Reader in = files.read("d", FileRole::kDrawing);
  opened();
  Taken t;
  std::size_t lines = 0;
  const CounterpartTable counterparts(Direction::kColourToWidth, tables);
  run_pieces(
      in, {
              .job = [&](DrawingPiece& piece) { convert_piece(piece, counterparts); },
              .take =
                  [&](DrawingPiece& piece) {
                    EXPECT_EQ(piece.lines_before, lines);
                    lines += piece.lines;
                    t.written += piece.written();
                    if (piece.stop == DrawingPiece::Stop::kNone) return true;
                    t.line = static_cast<int>(lines + 1);
                    t.error = piece.stop == DrawingPiece::Stop::kTooLong ? err::kStringTooLong : -1;
                    try {
                      if (piece.stop == DrawingPiece::Stop::kError)
                        std::rethrow_exception(piece.error);
                      if (piece.stop == DrawingPiece::Stop::kUnreadable) {
                        std::rethrow_exception(piece.read_error);
                      }
                    } catch (const Error& e) {
                      t.error = e.number();
                    }
                    return false;
                  },
              .workers = workers,
              .read_apart = read_apart,
          });
  return t;
}

// Lines of filler so that the bytes after them begin at offset at.
std::string filler_to(std::size_t at) {
  std::string s;
  const std::string line = "x filler line\r\n";
  while (s.size() + line.size() + 40 < at) s += line;
  return s + std::string(at - s.size() - 2, 'y') + "\r\n";
}

// Around the end of the first read, and of the second, every way a line can end, be too
// long, hold NUL bytes or end the data: the pieces give exactly the lines and the error
// that reading line after line gives, with or without workers.
TEST(RunPieces, TakesWhatReadingLineAfterLineTakes) {
  constexpr std::size_t kRead = PieceReader::kPieceBytes;
  const std::string nuls(40000, '\0');
  const std::string kinds[] = {
      "a\r\nb\r\n",
      "\r\n\r\n",
      "a\rb\r\n",                              // a lone CR ends a line
      "a\nb\r\n",                              // a lone LF is a byte of the line
      "a\0b\0\r\n"s,                           // NULs are dropped
      std::string(32767, 'l') + "\r\n",        // the longest line
      std::string(32768, 'l') + "\r\n",        // one too long: 15 at its line
      nuls + "ab\r\n",                         // long only with its NULs
      std::string(kRead + 5, '\0') + "z\r\n",  // no line end in a whole read
      "a\x1a"
      "b\r\n",                          // an end-of-file byte inside the data
      "N 1 2 3 4 5 99999\r\n",          // a record out of range: 6 at its line
      "/ 1 2 3 4 1 7 0 0 -5\r\n",       // a record rebuilt in place
      "#\t1  2 3 4 1 7 0 0 0 5 1\r\n",  // the same spaced otherwise
      "@ 1 2 3 0 360 1 7 0 0 5 " + std::string(60, 'x') + "\r\n",  // one too long for that
      "end without line end",
      "end\x1a",
      "\x1a",
      "\0"s,
      "end\r",
  };
  const std::size_t offsets[] = {kRead - 1, kRead - 2,     kRead - 3,        kRead - 7,
                                 kRead + 1, 2 * kRead - 1, 2 * kRead - 40002};
  const PairTables tables = table_of({{7, 3}});
  for (const std::string& kind : kinds) {
    for (const std::size_t at : offsets) {
      for (const bool last : {false, true}) {
        SCOPED_TRACE(std::to_string(at) + (last ? " last " : " ") + std::to_string(kind.size()));
        platform::MemoryFileService fs;
        std::string data = filler_to(at) + kind;
        if (!last) data += filler_to(2 * kRead + 100).substr(0, kRead) + "tail\r\n";
        fs.set_bytes("d", data);
        text::TextFiles files(fs);
        const Taken expected = line_by_line(files, tables);
        // Without workers the pieces are read where they are taken, apart or not.
        const std::pair<unsigned, bool> threads[] = {
            {0, false}, {1, false}, {3, false}, {1, true}, {3, true}};
        for (const auto& [workers, apart] : threads) {
          SCOPED_TRACE(std::to_string(workers) + (apart ? " apart" : ""));
          EXPECT_TRUE(by_pieces(files, tables, workers, apart) == expected);
        }
      }
    }
  }
}

// The last lines of each piece, as the window is to show them: in line order, without their
// NULs, up to the line of the first error.
TEST(RunPieces, ShowsTheLastLinesOfEachPiece) {
  struct Case {
    std::string data;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"a\r\nb\r\nc\r\nd\r\n", {"b", "c", "d"}},
      {"a\r\nb\0\0c\r\n\0\r\n"s, {"a", "bc", ""}},
      {"a\r\n", {"a"}},
      {"a\r\nN 1 2 3 4 5 99999\r\nb\r\n", {"a", "N 1 2 3 4 5 99999"}},
  };
  const CounterpartTable counterparts(Direction::kColourToWidth, table_of({{7, 3}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    platform::MemoryFileService fs;
    fs.set_bytes("d", c.data);
    text::TextFiles files(fs);
    text::Reader in = files.read("d", FileRole::kDrawing);
    std::vector<std::string> shown;
    run_pieces(in, {
                       .job = [&](DrawingPiece& piece) { convert_piece(piece, counterparts); },
                       .keep_last = 3,
                       .take =
                           [&](DrawingPiece& piece) {
                             piece.for_each_last_line(
                                 [&](std::string_view line) { shown.emplace_back(line); });
                             return true;
                           },
                   });
    EXPECT_EQ(shown, c.shown);
  }
}

// The steps on the calling thread (each piece read, each piece taken) come in the same order
// whether the drawing is read there or on a thread of its own, also when a step ends the loop
// or a take stops it.
TEST(RunPieces, ReadingOnAThreadOfItsOwnKeepsTheOrderOfTheSteps) {
  constexpr std::size_t kRead = PieceReader::kPieceBytes;
  const std::string data = filler_to(5 * kRead + kRead / 2);
  const CounterpartTable counterparts(Direction::kColourToWidth, table_of({{7, 3}}));
  struct Ending {
    std::size_t failing_read;  // the read step that raises (0: none)
    std::size_t last_take;     // the take that returns false (0: none)
  };
  const Ending endings[] = {{0, 0}, {2, 0}, {5, 0}, {6, 0}, {0, 1}, {0, 3}, {0, 6}};
  for (const unsigned workers : {1u, 3u}) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::to_string(workers) + " workers, read " +
                   std::to_string(ending.failing_read) + ", take " +
                   std::to_string(ending.last_take));
      std::vector<std::string> steps[2];
      for (const bool apart : {false, true}) {
        platform::MemoryFileService fs;
        fs.set_bytes("d", data);
        text::TextFiles files(fs);
        text::Reader in = files.read("d", FileRole::kDrawing);
        std::vector<std::string>& seen = steps[apart];
        std::size_t taken = 0;
        try {
          run_pieces(in,
                     {
                         .job = [&](DrawingPiece& piece) { convert_piece(piece, counterparts); },
                         .piece_read =
                             [&] {
                               seen.push_back("read");
                               if (seen.size() == ending.failing_read) throw 7;
                             },
                         .take =
                             [&](DrawingPiece& piece) {
                               seen.push_back("take " + std::to_string(piece.lines_before) + "+" +
                                              std::to_string(piece.lines));
                               return ++taken != ending.last_take;
                             },
                         .workers = workers,
                         .read_apart = apart,
                     });
        } catch (int) {
          seen.push_back("raised");
        }
      }
      EXPECT_EQ(steps[1], steps[0]);
      EXPECT_GE(steps[0].size(), 2u);
    }
  }
}

// A drawing that another program shortens once it is open: the lines it has lost are an
// error (54) at the line the first lost byte is in, also when that byte is the LF that would
// follow a CR; with or without workers, as reading line after line.
TEST(RunPieces, ADrawingShortenedMeanwhileIsAnErrorAtItsLine) {
  constexpr std::size_t kRead = PieceReader::kPieceBytes;
  const std::string data = filler_to(kRead - 3) + "ab\r\ncd\r\n" + filler_to(3 * kRead);
  const std::size_t cuts[] = {kRead - 3, kRead - 1, kRead, kRead + 1, kRead + 2, 2 * kRead + 17, 0};
  const PairTables tables = table_of({{7, 3}});
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    platform::MemoryFileService fs;
    fs.set_bytes("d", data);
    text::TextFiles files(fs);
    const auto shorten = [&] { fs.set_bytes("d", data.substr(0, cut)); };
    const Taken expected = line_by_line(files, tables, shorten);
    EXPECT_EQ(expected.error, err::kPastEnd);
    for (const unsigned workers : {0u, 2u}) {
      SCOPED_TRACE(workers);
      fs.set_bytes("d", data);
      EXPECT_TRUE(by_pieces(files, tables, workers, true, shorten) == expected);
    }
  }
}

}  // namespace
}  // namespace penmap
