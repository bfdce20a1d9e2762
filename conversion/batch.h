// The record loop a piece of the drawing at a time: the calling thread only moves bytes (it
// reads the drawing in pieces of a mebibyte that end at a line end, and hands on what the
// workers made of them, in order); worker threads cut each piece into lines exactly as
// read_line would and run a job on them, for the conversion its written form. Where the
// files allow, a reading thread reads the pieces ahead instead, and the calling thread only
// hands them on. Each line is
// converted exactly as converted_line does, and each piece keeps its first error in line
// order, so its caller can write and report exactly what converting line after line would.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "conversion/counterpart_table.h"
#include "conversion/direction.h"
#include "definitions/pair_table.h"
#include "text/field_split.h"
#include "text/line_cut.h"
#include "text/text_file.h"

namespace penmap {

// Bytes that grow without being zero-filled: only what is written into them is read.
class ByteBuffer {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t capacity() const { return capacity_; }
  // Makes room for at least n bytes; keeps the first keep bytes.
  void reserve(std::size_t n, std::size_t keep = 0);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
};

// One piece of the drawing, and what the job made of it.
struct DrawingPiece {
  // What the job does with the lines of a piece.
  enum class Stop {
    kNone,        // every line was taken
    kError,       // line `lines` + 1 of the piece raised error (it is among the last lines)
    kTooLong,     // line `lines` + 1 is over 32,767 bytes (15)
    kUnreadable,  // line `lines` + 1 could not be read: read_error
  };

  // Filled by the reading thread.
  ByteBuffer in;
  std::size_t size = 0;  // the piece's bytes at in.data()
  text::PieceEnd end = text::PieceEnd::kLineEnd;
  std::exception_ptr read_error;  // kUnreadable: the read's own error
  std::size_t lines_before = 0;   // the drawing's lines before the piece, once it is handed on

  // Filled by the job.
  std::size_t lines = 0;  // the lines taken
  Stop stop = Stop::kNone;
  std::exception_ptr error;  // kError
  ByteBuffer out;            // the conversion's written form of the lines taken
  std::size_t out_size = 0;
  std::string_view written() const { return std::string_view(out.data(), out_size); }

  bool job_done = false;  // guarded by the converter's mutex

  // The job's own: what cutting and converting lines needs.
  text::FieldViews fields;
  std::string scratch, buffer;
  // What another job keeps with the piece from piece to piece: made by the job when it
  // first needs it.
  struct JobState {
    virtual ~JobState() = default;
  };
  std::unique_ptr<JobState> job_state;

  // The last lines taken (at most as many as keep_last() asked for), in order, NULs dropped.
  void keep_last(std::size_t n) { last_.resize(n); }
  template <typename Line>
  void for_each_last_line(Line&& line) const;
  // For the job: the line it takes now stood at [from, to) of in.
  void took(std::size_t from, std::size_t to) {
    if (last_.empty()) return;
    // Slot lines % last_.size(), kept without a division a line.
    if (lines == 0) slot_ = 0;
    last_[slot_] = {from, to};
    if (++slot_ == last_.size()) slot_ = 0;
  }

 private:
  struct Range {
    std::size_t begin, end;
  };
  std::vector<Range> last_;
  std::size_t slot_ = 0;  // where took puts the next line
};

template <typename Line>
void DrawingPiece::for_each_last_line(Line&& line) const {
  const std::size_t taken = lines + (stop == Stop::kError ? 1 : 0);
  const std::size_t shown = std::min(last_.size(), taken);
  std::string bytes;  // made only for a line that holds a NUL: the others are shown in place
  for (std::size_t i = taken - shown; i < taken; ++i) {
    const Range r = last_[i % last_.size()];
    const std::string_view raw(in.data() + r.begin, r.end - r.begin);
    if (raw.find('\0') == std::string_view::npos) {
      line(raw);
      continue;
    }
    bytes.assign(raw);
    bytes.resize(text::drop_nuls(bytes.data(), bytes.size()));
    line(std::string_view(bytes));
  }
}

// What a worker does with a piece; runs on any thread, on one piece at a time each.
using PieceJob = std::function<void(DrawingPiece&)>;

// The conversion's job: piece's lines converted as converted_line does, each written with
// CR LF into its out, up to the first error.
void convert_piece(DrawingPiece& piece, const CounterpartTable& counterparts);

// Reads the data of in a piece at a time, as the record loop takes it: each piece ends at a
// line end (a CR not last in the bytes read, and its LF), at the end of the data, where the
// file cannot be read further, or in a line known to be too long.
class PieceReader {
 public:
  // Bytes read at once: the drawing is read in reads of this size.
  static constexpr std::size_t kPieceBytes = 1024 * 1024;

  explicit PieceReader(text::Reader& in) : in_(in) {}
  // Fills piece with the next piece; false when the data has been read to its end.
  bool next(DrawingPiece& piece);
  // True once a piece ended the data.
  bool done() const { return done_; }

 private:
  text::Reader& in_;
  bool done_ = false;
  bool too_long_ = false;  // the carried bytes begin a line already too long
  // The start of the line the last piece's bytes ended in.
  std::string carry_;
};

// Worker threads that run a job on pieces; the thread waiting for a piece runs the job
// itself when there is no worker (the system gave none).
class BatchConverter {
 public:
  // The number of workers for this machine: one per further processor, at most three.
  static unsigned default_workers();

  // Starts fewer workers (none at all) when the system refuses more threads.
  BatchConverter(PieceJob job, unsigned workers);
  // Stops the workers after the piece each is on; pieces not waited for are left half done.
  ~BatchConverter();
  BatchConverter(const BatchConverter&) = delete;
  BatchConverter& operator=(const BatchConverter&) = delete;

  // Queues piece. REQUIRES: piece stays as it is until waited for.
  void start(DrawingPiece& piece);
  // Returns when the job has run on piece. REQUIRES: piece was started; one thread waits.
  void wait(DrawingPiece& piece);

 private:
  void work();
  // Runs the job on the oldest queued piece; false when none is queued.
  // REQUIRES: lock holds the mutex.
  bool run_one(std::unique_lock<std::mutex>& lock);

  const PieceJob job_;
  std::mutex mutex_;
  std::condition_variable work_ready_, piece_done_;
  std::deque<DrawingPiece*> queue_;  // started, not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The threads the record loop takes on this machine.
struct LoopThreads {
  unsigned workers = 0;
  bool reader = false;  // a reading thread of its own (PieceLoop::read_apart)
};
// One worker per further processor, at most three; from four processors on, where the files
// may be read on a thread of their own while another is written (files_apart), a reading
// thread takes one of them.
LoopThreads loop_threads(bool files_apart);

// What the record loop does with the pieces of a drawing.
struct PieceLoop {
  PieceJob job = {};          // run on each piece by the workers
  std::size_t keep_last = 0;  // the last lines of each piece that take is to see
  // Called on this thread as each piece is read, where reading on this thread reads it.
  std::function<void()> piece_read = [] {};
  // Hands each piece on, in order, on this thread; the loop stops after the piece for which
  // it returns false.
  std::function<bool(DrawingPiece&)> take = {};
  unsigned workers = BatchConverter::default_workers();
  // The drawing is read on a thread of its own, a piece ahead of where this thread would
  // read it. REQUIRES (when set, with workers): take may use other files than the one read
  // meanwhile, and touches that one only for its subject.
  bool read_apart = false;
};

// The record loop's frame: reads in's data a piece at a time (PieceReader), has the job run
// on each piece by workers (none when the data fits in one piece), and hands each piece to
// take, in order; what take and piece_read raise goes through. The steps of the loop on this
// thread (piece_read and take) come in the same order with or without a reading thread.
void run_pieces(text::Reader& in, const PieceLoop& loop);

}  // namespace penmap
