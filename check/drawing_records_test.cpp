#include "check/drawing_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "definitions/tables_testing.h"
#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "text/text_file.h"

namespace penmap::check {
namespace {

using namespace std::string_literals;

// A report to count into, with its table.
DrawingReport empty_report() {
  DrawingReport r;
  r.definitions.tables = table_of({{7, 3}, {2, -1}, {5, 5}});
  return r;
}

// The file line after line through read_line, each line counted as it is read.
// opened: what happens to the file once it is open.
DrawingReport line_by_line(
    text::TextFiles& files, const std::function<void()>& opened = [] {}) {
  DrawingReport r = empty_report();
  r.all_lines = true;  // until a line cannot be read
  text::Reader in = files.read("d", FileRole::kDrawing);
  opened();
  RecordTally tally(r, in);
  RecordCounts counts(r.direction, r.definitions.tables);
  std::uint64_t lines = 0;
  std::string line;
  try {
    while (!in.at_end()) {
      in.read_line(line);
      counts.take(line, ++lines);
    }
  } catch (const Error&) {
    tally.add(counts, lines);
    tally.unreadable(std::current_exception());
    return r;
  }
  tally.add(counts, lines);
  return r;
}

// The same through read_records, on workers workers, read on a thread of its own or not.
DrawingReport by_pieces(
    text::TextFiles& files, unsigned workers, bool read_apart,
    const std::function<void()>& opened = [] {}) {
  DrawingReport r = empty_report();
  text::Reader in = files.read("d", FileRole::kDrawing);
  opened();
  read_records(r, in, {.workers = workers, .reader = read_apart});
  return r;
}

void show(std::ostream& o, const char* name, const LineSample& s) {
  o << name << " " << s.count << ":";
  for (const std::uint64_t line : s.first) o << " " << line;
  o << "\n";
}

// What the report says of the records, one item a line.
std::string told(const DrawingReport& r) {
  std::ostringstream o;
  o << "lines " << r.lines << (r.all_lines ? " all" : " not all") << "\nrecords " << r.records
    << " changed " << r.changed << " unpaired " << r.unpaired << " rewritten " << r.rewritten
    << "\n";
  for (std::size_t i = 0; i < r.key_records.size(); ++i) {
    if (r.key_records[i] != 0)
      o << "key " << static_cast<int>(i) - 32768 << " " << r.key_records[i] << "\n";
  }
  for (const Stop& s : r.stops) {
    o << "stop " << s.error << " " << s.module << ":" << s.step << " role "
      << static_cast<int>(s.role) << " line " << s.line << " field " << s.field << " '" << s.text
      << "'\n";
  }
  show(o, "later stops", r.later_stops);
  show(o, "wrong count", r.wrong_count);
  show(o, "lf joined", r.lf_joined);
  for (int field = 1; field <= 2; ++field) {
    show(o, "not a number", r.not_a_number[field]);
    show(o, "rounded", r.rounded[field]);
  }
  return o.str();
}

// Records and lines of every kind the report counts, so that each piece has some of each.
std::string filler_to(std::size_t at) {
  const std::string lines[] = {
      "N 1 2 7 4 5 3\r\n", "x filler line\r\n",   "N 1 2 5 4 5 9\r\n", "N 1 2 2 4 5 9\r\n",
      "N 1 2 8 4 5 9\r\n", "N 1 2 x 4 5 2.5\r\n", "N 1 2 7\r\n",       "<L 1 2 7 4 5 3\r\n",
      "N 1\n/ 1 2 3\r\n",  "N 1 2 6.5 4 5 3\r\n",
  };
  std::string s;
  for (std::size_t i = 0; s.size() + 60 < at; ++i) s += lines[i % std::size(lines)];
  return s + std::string(at - s.size() - 2, 'y') + "\r\n";
}

// Around the end of the first read, and of the second, lines that stop the run, lines the
// report tells, and every way a line can end, be too long, hold NUL bytes or end the data:
// the pieces give exactly the report that reading line after line gives, with or without
// workers, the lines of each piece numbered on from those before it.
TEST(ReadRecords, TellsWhatReadingLineAfterLineTells) {
  constexpr std::size_t kRead = PieceReader::kPieceBytes;
  const std::string kinds[] = {
      "N 1 2 3 4 5 99999\r\n",           // a record out of range: the run stops at its line
      "N 1 2 99999 4 5 1\r\n",           // its colour out of range
      "N 1 2\0 7 4 5\0 3\r\n"s,          // NULs are dropped
      "N 1 2 7 4 5\n3\r\n",              // a lone LF is a byte of the line
      "N 1 2 7 4 5 3\rN 1 2 5 4 5 1\n",  // a lone CR ends a line
      "x\nN 1 2 7 4 5 3\r\n",            // a lone LF joins a record to the line before
      "N 1 2 7 4 5 3.5\r\n",             // rounded
      std::string(32767, 'l') + "\r\n",  // the longest line
      std::string(32768, 'l') + "\r\n",  // one too long: 15 at its line
      "N 1 2 7 4 5 3\x1a",
      "end\r",
      "\x1a",
  };
  const std::size_t offsets[] = {kRead - 1, kRead - 2, kRead - 5,
                                 kRead - 9, kRead + 1, 2 * kRead - 1};
  for (const std::string& kind : kinds) {
    for (const std::size_t at : offsets) {
      for (const bool last : {false, true}) {
        SCOPED_TRACE(std::to_string(at) + (last ? " last " : " ") + std::to_string(kind.size()));
        platform::MemoryFileService fs;
        std::string data = filler_to(at) + kind;
        // A later stop, in a piece of its own.
        if (!last) data += filler_to(kRead) + "N 1 2 3 4 5 -99999\r\n" + filler_to(kRead / 2);
        fs.set_bytes("d", data);
        text::TextFiles files(fs);
        const std::string expected = told(line_by_line(files));
        // Without workers the pieces are read where they are taken, apart or not.
        const std::pair<unsigned, bool> threads[] = {
            {0, false}, {1, false}, {3, false}, {1, true}, {3, true}};
        for (const auto& [workers, apart] : threads) {
          SCOPED_TRACE(std::to_string(workers) + (apart ? " apart" : ""));
          EXPECT_EQ(told(by_pieces(files, workers, apart)), expected);
        }
      }
    }
  }
}

// A drawing that another program shortens once it is open: the line the first lost byte is
// in cannot be read (54), a later stop after the record that stops the run; the lines before
// it are counted.
TEST(ReadRecords, ADrawingShortenedMeanwhileStopsAtItsLine) {
  constexpr std::size_t kRead = PieceReader::kPieceBytes;
  const std::string data =
      filler_to(kRead / 2) + "N 1 2 3 4 5 99999\r\n" + filler_to(kRead - 3) + filler_to(3 * kRead);
  const std::size_t cuts[] = {kRead - 1, kRead, kRead + 1, 2 * kRead + 17};
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    platform::MemoryFileService fs;
    fs.set_bytes("d", data);
    text::TextFiles files(fs);
    const auto shorten = [&] { fs.set_bytes("d", data.substr(0, cut)); };
    const DrawingReport expected = line_by_line(files, shorten);
    EXPECT_FALSE(expected.all_lines);
    for (const unsigned workers : {0u, 2u}) {
      SCOPED_TRACE(workers);
      fs.set_bytes("d", data);
      EXPECT_EQ(told(by_pieces(files, workers, true, shorten)), told(expected));
    }
  }
}

}  // namespace
}  // namespace penmap::check
