#include "conversion/batch.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "conversion/line_converter.h"
#include "text/field_split.h"

namespace penmap {

// What a thread needs to convert lines, kept from part to part.
struct BatchConverter::Scratch {
  text::FieldViews fields;
  std::string buffer;
};

unsigned BatchConverter::default_workers() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors - 1, 3u);
}

BatchConverter::BatchConverter(Direction direction, const PairTables& tables, unsigned workers)
    : counterparts_(direction, tables), waiter_scratch_(std::make_unique<Scratch>()) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a limit on processes): the waiting thread
      // converts what the workers there are do not.
      break;
    }
  }
}

BatchConverter::~BatchConverter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void BatchConverter::start(ConversionBatch& batch) {
  const std::size_t n = batch.size();
  batch.part_count_ = (n + ConversionBatch::kPartLines - 1) / ConversionBatch::kPartLines;
  if (batch.parts_.size() < batch.part_count_) batch.parts_.resize(batch.part_count_);
  for (std::size_t k = 0; k < batch.part_count_; ++k) {
    ConversionBatch::Part& part = batch.parts_[k];
    part.first = k * ConversionBatch::kPartLines;
    part.end = std::min(n, part.first + ConversionBatch::kPartLines);
    part.out_size = 0;
    part.error = nullptr;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch.next_part_ = 0;
    batch.done_parts_ = 0;
    queue_.push_back(&batch);
  }
  work_ready_.notify_all();
}

void BatchConverter::wait(ConversionBatch& batch) {
  Scratch& scratch = *waiter_scratch_;
  std::unique_lock<std::mutex> lock(mutex_);
  // Rather than wait idle, the caller takes parts itself, this batch's first.
  while (batch.done_parts_ < batch.part_count_) {
    if (!convert_one_part(lock, scratch)) {
      part_done_.wait(lock, [&] { return batch.done_parts_ == batch.part_count_; });
    }
  }
}

void BatchConverter::work() {
  Scratch scratch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    convert_one_part(lock, scratch);
  }
}

bool BatchConverter::convert_one_part(std::unique_lock<std::mutex>& lock, Scratch& scratch) {
  if (queue_.empty()) return false;
  ConversionBatch& batch = *queue_.front();
  ConversionBatch::Part& part = batch.parts_[batch.next_part_++];
  if (batch.next_part_ == batch.part_count_) queue_.pop_front();
  lock.unlock();
  convert(part, batch, scratch);
  lock.lock();
  if (++batch.done_parts_ == batch.part_count_) part_done_.notify_all();
  return true;
}

void BatchConverter::convert(ConversionBatch::Part& part, const ConversionBatch& batch,
                             Scratch& scratch) const {
  std::size_t i = part.first;
  try {
    // A written line is at most this much longer than the line read: a marker and TAB for
    // the first field, both numbers with signs and blanks, and CR LF.
    constexpr std::size_t kGrowth = 24;
    const std::size_t room =
        batch.lines_.span(part.first, part.end) + kGrowth * (part.end - part.first);
    // Once large enough, the storage is written into as it stands.
    if (part.out.size() < room) part.out.resize(room);
    char* q = part.out.data();
    for (; i < part.end; ++i) {
      const std::string_view written =
          converted_line(batch.line(i), scratch.fields, counterparts_, scratch.buffer);
      std::memcpy(q, written.data(), written.size());
      q += written.size();
      *q++ = '\r';
      *q++ = '\n';
      part.out_size = static_cast<std::size_t>(q - part.out.data());
    }
  } catch (...) {
    part.error_line = i;
    part.error = std::current_exception();
  }
}

}  // namespace penmap
