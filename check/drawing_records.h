// The drawing's records as the record loop takes them, counted for the report without
// converting anything: a piece of the drawing at a time on the conversion's own workers
// (run_pieces), each piece counted on its own with its lines numbered from 1, and the counts
// of the pieces added to the report in line order, numbered on from the lines before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/drawing.h"
#include "conversion/batch.h"
#include "conversion/direction.h"
#include "definitions/pair_table.h"
#include "text/field_split.h"
#include "text/text_file.h"

namespace penmap::check {

// What the conversion makes of a run of consecutive lines, numbered from 1 within the run.
// Not thread-safe: one thread counts into it at a time.
class RecordCounts : public DrawingPiece::JobState {
 public:
  // REQUIRES: tables outlives the counts.
  RecordCounts(Direction direction, const PairTables& tables);

  // Forgets the lines taken; keeps the counterparts looked up.
  void clear();
  // Line number of the run, converted as the record loop converts it: a line that stops
  // the run is kept as a stop and counted no further.
  void take(std::string_view line, std::uint64_t number);

 private:
  friend class RecordTally;
  void count(std::string_view line, std::string_view written, std::uint64_t number);
  std::optional<std::int16_t> counterpart(std::int16_t key);

  Direction direction_;
  const PairTables& tables_;
  struct Counterpart {
    std::optional<std::int16_t> value;
    bool known = false;
  };
  std::vector<Counterpart> counterparts_;  // by key + 32768, each looked up once
  text::FieldViews fields_;
  std::string buffer_;

  std::uint64_t records_ = 0, changed_ = 0, unpaired_ = 0, rewritten_ = 0;
  std::vector<std::uint32_t> key_records_;  // by key + 32768; only keys_seen_ are not 0
  std::vector<std::uint16_t> keys_seen_;
  LineSample wrong_count_, lf_joined_, not_a_number_[3], rounded_[3];
  // The first line that stops the run, its error and its bytes; the lines after it that
  // would stop it too.
  std::uint64_t stop_line_ = 0;
  std::exception_ptr stop_error_;
  std::string stop_text_;
  LineSample later_stops_;
};

// The job that counts a piece's lines into a RecordCounts of its own, kept with the piece.
// REQUIRES: tables outlives the pieces.
void count_piece(DrawingPiece& piece, Direction direction, const PairTables& tables);

// Adds counts of consecutive lines to the report, in line order. Not thread-safe.
class RecordTally {
 public:
  // REQUIRES: report and in outlive the tally; in is the drawing read.
  RecordTally(DrawingReport& report, const text::Reader& in) : report_(report), in_(in) {}

  // Adds the counts of the next lines lines of the drawing.
  void add(const RecordCounts& counts, std::uint64_t lines);
  // The line after those added cannot be read, for error: the record loop reads no further.
  void unreadable(std::exception_ptr error);

 private:
  // The record loop stops at line number with error; line: its bytes.
  void stop(std::uint64_t number, std::exception_ptr error, std::string_view line);

  DrawingReport& report_;
  const text::Reader& in_;
  bool stopped_ = false;  // a line stopped the run already
};

// Reads the drawing in a piece at a time as the record loop reads it, and counts what the
// conversion makes of its lines into report (lines, all_lines, the counts, the samples, the
// first record stop and the later ones), on the threads given. REQUIRES: report holds no
// count yet.
void read_records(DrawingReport& report, text::Reader& in,
                  LoopThreads threads = loop_threads(/*files_apart=*/false));

}  // namespace penmap::check
