// The record loop's conversion, done a batch of lines at a time on worker threads while the
// caller reads the next batch. Each line is converted exactly as converted_line does; the
// batch keeps the lines in order and the first error in line order, so its caller can
// write and report exactly what converting line after line would.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "conversion/counterpart_table.h"
#include "conversion/direction.h"
#include "definitions/pair_table.h"
#include "text/text_file.h"

namespace penmap {

class ConversionBatch {
 public:
  static constexpr std::size_t kMaxLines = 8192;
  static constexpr std::size_t kMaxBytes = 512 * 1024;
  // Lines per part: the unit of work of one thread.
  static constexpr std::size_t kPartLines = 2048;

  // Makes the batch empty; its storage is kept for the next lines.
  // REQUIRES: the batch is not being converted.
  void clear() {
    lines_.clear();
    part_count_ = 0;
  }
  // Appends a copy of line.
  void add(std::string_view line) { lines_.add(line); }
  // Where the lines are read into. REQUIRES: the batch is not being converted.
  text::LineBuffer& lines() { return lines_; }
  bool empty() const { return lines_.empty(); }
  bool full() const { return size() >= kMaxLines || lines_.bytes() >= kMaxBytes; }
  std::size_t size() const { return lines_.size(); }
  std::string_view line(std::size_t i) const { return lines_.line(i); }

  // After conversion, part by part in line order: the written form of the part's lines
  // (each with CR LF) up to its first error, and that error with its line.
  struct Part {
    std::size_t first = 0, end = 0;  // lines first..end-1
    std::string out;                 // room for the part's written form, kept between uses
    std::size_t out_size = 0;
    std::size_t error_line = 0;  // the line of error, when there is one
    std::exception_ptr error;
    std::string_view written() const { return std::string_view(out.data(), out_size); }
  };
  std::size_t part_count() const { return part_count_; }
  const Part& part(std::size_t k) const { return parts_[k]; }

 private:
  friend class BatchConverter;

  text::LineBuffer lines_;
  std::vector<Part> parts_;
  std::size_t part_count_ = 0;
  // Guarded by the converter's mutex.
  std::size_t next_part_ = 0, done_parts_ = 0;
};

// Worker threads that convert batches; the thread waiting for a batch converts parts of it
// too, so no worker at all is a valid choice (the caller then converts everything).
class BatchConverter {
 public:
  // The number of workers for this machine: one per further processor, at most three.
  static unsigned default_workers();

  // The tables and direction must not change while the converter lives. Starts fewer
  // workers (none at all) when the system refuses more threads.
  BatchConverter(Direction direction, const PairTables& tables,
                 unsigned workers = default_workers());
  // Stops the workers after the part each is converting; batches not waited for are left
  // half converted.
  ~BatchConverter();
  BatchConverter(const BatchConverter&) = delete;
  BatchConverter& operator=(const BatchConverter&) = delete;

  // Starts converting batch. REQUIRES: batch is not empty and stays as it is until waited for.
  void start(ConversionBatch& batch);
  // Returns when every part of batch is converted. REQUIRES: batch was started; one thread
  // waits at a time.
  void wait(ConversionBatch& batch);

 private:
  struct Scratch;
  void work();
  // Converts one part not yet taken of the oldest batch that has one; false when none.
  // REQUIRES: lock holds the mutex.
  bool convert_one_part(std::unique_lock<std::mutex>& lock, Scratch& scratch);
  void convert(ConversionBatch::Part& part, const ConversionBatch& batch, Scratch& scratch) const;

  const CounterpartTable counterparts_;  // made once: every line looks its number up there
  std::mutex mutex_;
  std::condition_variable work_ready_, part_done_;
  std::deque<ConversionBatch*> queue_;  // started batches with parts not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::unique_ptr<Scratch> waiter_scratch_;  // for the parts the waiting thread converts
};

}  // namespace penmap
