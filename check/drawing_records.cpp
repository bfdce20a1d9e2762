/*
 * Counts, line by line, what the conversion would do with a drawing, and merges the counts into
 * one report. count_piece cuts a piece into lines and gives them to a RecordCounts, which runs the
 * conversion on each line and then sorts the line by what it finds. read_records hands the
 * finished pieces to a RecordTally, which shifts their line numbers by the lines already added, so
 * the pieces must be added in drawing order. An error in a line is kept as an exception pointer
 * and becomes a Stop at the merge, where its line number in the drawing is known.
 */
#include "check/drawing_records.h"

#include "check/drawing_stops.h"
#include "check/line_notes.h"
#include "conversion/line_converter.h"
#include "conversion/records.h"
#include "errors/error.h"
#include "run/records.h"
#include "text/line_cut.h"
#include "text/strings.h"

namespace penmap::check {
namespace {

// One slot for each value of a 16-bit key, so an index from index_of needs no range check.
constexpr std::size_t kKeys = 65536;

// The sum is made in int and cannot overflow: -32768 gives 0, 0 gives 32768 and 32767 gives 65535,
// which still fits the 16-bit entries of keys_seen_.
std::size_t index_of(std::int16_t key) { return static_cast<std::size_t>(key + 32768); }

// The field of a record whose number is out of range: the colour is read first.
int overflowing_field(const text::FieldViews& fields, const Layout& layout) {
  // Only the colour is tried; if it reads well, the width is blamed unread. This holds just for a
  // record already known to have a number out of range: colour 99999 gives 1, and colour 3 with
  // width 99999 gives 2.
  try {
    text::integer_value(fields[static_cast<std::size_t>(layout.colour_field)]);
  } catch (const Error&) {
    return 1;
  }
  return 2;
}

// True when a line feed without CR in line starts a record after it: the record loop reads
// the records on both sides of it as one line.
bool joins_records(std::string_view line) {
  // Each line feed is tried, as the text after the first may be no record while that after a later
  // one is. "x\nN 1 2 7 4 5 3" is found at its only line feed.
  for (std::size_t at = line.find('\n'); at != std::string_view::npos;
       at = line.find('\n', at + 1)) {
    if (record_kind(line.substr(at + 1)) != RecordKind::kPassThrough) return true;
  }
  return false;
}

// from's lines, which follow the lines before, added to to in order.
void add_sample(LineSample& to, const LineSample& from, std::uint64_t before) {
  for (const std::uint64_t line : from.first) to.add(before + line);
  to.count += from.count - from.first.size();
}

}  // namespace

RecordCounts::RecordCounts(Direction direction, const PairTables& tables)
    : direction_(direction), tables_(tables), counterparts_(kKeys), key_records_(kKeys) {}

void RecordCounts::clear() {
  records_ = changed_ = unpaired_ = rewritten_ = 0;
  // Resets only the slots in use, which spares a pass over 65536 entries for each piece. It has to
  // run before keys_seen_ is emptied, or the old counts would stay and leak into the next piece.
  for (const std::uint16_t i : keys_seen_) key_records_[i] = 0;
  keys_seen_.clear();
  wrong_count_ = lf_joined_ = later_stops_ = {};
  for (int field = 1; field <= 2; ++field) not_a_number_[field] = rounded_[field] = {};
  stop_line_ = 0;
  stop_error_ = nullptr;
  stop_text_.clear();
}

std::optional<std::int16_t> RecordCounts::counterpart(std::int16_t key) {
  Counterpart& c = counterparts_[index_of(key)];
  // known tells a key not yet looked up from one looked up without a counterpart, so a miss is
  // remembered too. The entries outlive clear, which is right only while the tables stay
  // unchanged.
  if (!c.known) c = {counterpart_of(key, direction_, tables_), true};
  return c.value;
}

void RecordCounts::take(std::string_view line, std::uint64_t number) {
  std::string_view written;
  try {
    written = converted_line(line, fields_, direction_, tables_, buffer_);
  } catch (const Error&) {
    // Lines are numbered from 1, so 0 means no stop yet. Only the first stop keeps its error and
    // bytes; later ones keep their number at most.
    if (stop_line_ != 0) {
      later_stops_.add(number);
      return;
    }
    stop_line_ = number;
    stop_error_ = std::current_exception();
    // Copied, because line is only a view and the bytes are needed again when the piece is merged.
    stop_text_ = line;
    return;
  }
  count(line, written, number);
}

void RecordCounts::count(std::string_view line, std::string_view written, std::uint64_t number) {
  const RecordKind kind = record_kind(line);
  // The conversion splits every line that starts with a record marker, and every "<" line.
  if (kind == RecordKind::kPassThrough && !(!line.empty() && line[0] == '<')) {
    if (joins_records(line)) lf_joined_.add(number);
    return;
  }
  std::int16_t count = 0;
  text::split_fields(line, fields_, count);
  if (kind == RecordKind::kPassThrough) {
    if (joins_records(line)) lf_joined_.add(number);
    return;
  }
  const Layout& layout = layout_of(kind);
  // Such a line is not counted as a record. If a lone line feed explains the odd number of fields,
  // the line goes to that sample alone, so it is not reported twice.
  if (count != layout.field_count) {
    if (joins_records(line)) {
      lf_joined_.add(number);
    } else {
      wrong_count_.add(number);
    }
    return;
  }
  // The numbers as the conversion read them.
  const Attributes a = read_attributes(fields_, layout);
  ++records_;
  // The unused first entry lets field numbers 1 and 2 serve as indexes.
  const std::int16_t numbers[3] = {0, a.colour, a.width};
  for (int field = 1; field <= 2; ++field) {
    const std::string_view text =
        fields_[static_cast<std::size_t>(field == 1 ? layout.colour_field : layout.width_field)];
    if (is_plain_integer(text)) continue;
    // "x" has no numeric start and goes to not_a_number_; "2.5" has one, but its value differs
    // from the integer read, and goes to rounded_. A text written in another way whose value
    // equals that integer goes to neither.
    if (text::numeric_length(text) == 0) {
      not_a_number_[field].add(number);
    } else if (text::numeric_value(text) != numbers[field]) {
      rounded_[field].add(number);
    }
  }
  const std::int16_t key = key_of(a, direction_);
  // The old count of 0 marks a key's first record, so each index enters keys_seen_ once. A second
  // entry would make RecordTally::add count the key's records twice.
  if (key_records_[index_of(key)]++ == 0) {
    keys_seen_.push_back(static_cast<std::uint16_t>(index_of(key)));
  }
  const std::optional<std::int16_t> c = counterpart(key);
  // A record without a counterpart keeps its numbers. One that already holds its counterpart is
  // neither unpaired nor changed. changed_ compares numbers while rewritten_ compares the text of
  // the line, so the two counts can differ.
  const Attributes after = c ? with_counterpart(a, direction_, *c) : a;
  if (!c) {
    ++unpaired_;
  } else if (after.colour != a.colour || after.width != a.width) {
    ++changed_;
  }
  // The line as the conversion writes it, against the line as it stands.
  if (written != line) ++rewritten_;
}

void count_piece(DrawingPiece& piece, Direction direction, const PairTables& tables) {
  // The state stays with the piece and is used again for its next lines, which keeps the
  // counterparts found. The cast below relies on no other job having left a state of another type
  // here.
  if (!piece.job_state) piece.job_state = std::make_unique<RecordCounts>(direction, tables);
  auto& counts = static_cast<RecordCounts&>(*piece.job_state);
  counts.clear();
  piece.lines = 0;
  piece.stop = DrawingPiece::Stop::kNone;
  piece.error = nullptr;
  const text::Cut cut = text::cut_lines(piece.in.data(), piece.size, piece.end, piece.scratch,
                                        [&](std::string_view line, std::size_t, std::size_t) {
                                          counts.take(line, ++piece.lines);
                                          return true;
                                        });
  // Recorded instead of thrown, so the lines before the bad one stay counted. That line is not in
  // piece.lines; RecordTally::unreadable adds it.
  if (cut.stop == text::CutStop::kTooLong) piece.stop = DrawingPiece::Stop::kTooLong;
  if (cut.stop == text::CutStop::kUnreadable) piece.stop = DrawingPiece::Stop::kUnreadable;
}

void RecordTally::add(const RecordCounts& counts, std::uint64_t lines) {
  const std::uint64_t before = report_.lines;
  report_.lines += lines;
  report_.records += counts.records_;
  report_.changed += counts.changed_;
  report_.unpaired += counts.unpaired_;
  report_.rewritten += counts.rewritten_;
  for (const std::uint16_t i : counts.keys_seen_) report_.key_records[i] += counts.key_records_[i];
  add_sample(report_.wrong_count, counts.wrong_count_, before);
  add_sample(report_.lf_joined, counts.lf_joined_, before);
  for (int field = 1; field <= 2; ++field) {
    add_sample(report_.not_a_number[field], counts.not_a_number_[field], before);
    add_sample(report_.rounded[field], counts.rounded_[field], before);
  }
  // The piece's first stop goes in before its later ones, to keep line order. If an earlier piece
  // has stopped already, it becomes a later stop itself.
  if (counts.stop_line_ != 0) {
    stop(before + counts.stop_line_, counts.stop_error_, counts.stop_text_);
  }
  add_sample(report_.later_stops, counts.later_stops_, before);
}

void RecordTally::unreadable(std::exception_ptr error) {
  report_.all_lines = false;
  stop(++report_.lines, std::move(error), {});
}

void RecordTally::stop(std::uint64_t number, std::exception_ptr error, std::string_view line) {
  if (stopped_) {
    report_.later_stops.add(number);
    return;
  }
  try {
    // Raises the kept error again with its place in the drawing, and the handler below makes the
    // report's Stop from it. Only an Error is turned into a stop; an exception of another type
    // passes on to the caller.
    run::raise_at_line(in_, number, std::move(error));
  } catch (const Error& e) {
    stopped_ = true;
    Stop s = record_stop(e);
    // The record's field whose number is out of range, for the report: the colour is read
    // first.
    const RecordKind kind = record_kind(line);
    if (s.error == err::kOverflow && kind != RecordKind::kPassThrough) {
      text::FieldViews fields;
      std::int16_t count = 0;
      // Split afresh from the kept bytes, since the fields in RecordCounts belong to whichever
      // line was split last.
      text::split_fields(line, fields, count);
      const Layout& layout = layout_of(kind);
      s.field = overflowing_field(fields, layout);
      s.text =
          fields[static_cast<std::size_t>(s.field == 1 ? layout.colour_field : layout.width_field)];
    }
    report_.stops.push_back(std::move(s));
  }
}

void read_records(DrawingReport& report, text::Reader& in, LoopThreads threads) {
  report.all_lines = true;  // until a line cannot be read
  RecordTally tally(report, in);
  const Direction direction = report.direction;
  const PairTables& tables = report.definitions.tables;
  const auto take = [&](DrawingPiece& piece) {
    // The job itself failed, so its counts may be incomplete: the error goes on before they are
    // added.
    if (piece.stop == DrawingPiece::Stop::kError) std::rethrow_exception(piece.error);
    tally.add(static_cast<const RecordCounts&>(*piece.job_state), piece.lines);
    // A line that cannot be read ends the reading, wherever it stands in its piece.
    if (piece.stop == DrawingPiece::Stop::kTooLong) {
      tally.unreadable(std::make_exception_ptr(Error(err::kStringTooLong)));
    } else if (piece.stop == DrawingPiece::Stop::kUnreadable) {
      tally.unreadable(piece.read_error);
    }
    // A record that stops the conversion leaves piece.stop at kNone, so the pieces after it are
    // still counted and their stops reported.
    return piece.stop == DrawingPiece::Stop::kNone;
  };
  // The jobs share only the direction and the tables, which they read. The tally is touched by
  // take alone, which needs the pieces one at a time and in line order.
  run_pieces(in, {
                     .job = [&](DrawingPiece& piece) { count_piece(piece, direction, tables); },
                     .take = take,
                     .workers = threads.workers,
                     .read_apart = threads.reader,
                 });
}

}  // namespace penmap::check
