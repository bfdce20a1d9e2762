#include "conversion/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

#include "conversion/line_converter.h"
#include "text/bytes.h"

namespace penmap {

void ByteBuffer::reserve(std::size_t n, std::size_t keep) {
  if (n <= capacity_) return;
  // Not value-initialised: nothing is read before it is written.
  std::unique_ptr<char[]> bigger(new char[n]);
  if (keep > 0) std::memcpy(bigger.get(), bytes_.get(), keep);
  bytes_ = std::move(bigger);
  capacity_ = n;
}

void convert_piece(DrawingPiece& piece, const CounterpartTable& counterparts) {
  piece.lines = 0;
  piece.stop = DrawingPiece::Stop::kNone;
  piece.error = nullptr;
  // Room for the usual growth of a record in the largest piece the input holds, so that
  // the room is made once; a piece that needs more grows it.
  const std::size_t largest = piece.in.capacity();
  piece.out.reserve(largest + largest / 8 + 64);
  char* q = piece.out.data();
  char* limit = q + piece.out.capacity();
  // Room for n more bytes at q.
  const auto make_room = [&](std::size_t n) {
    if (static_cast<std::size_t>(limit - q) >= n) return;
    const auto used = static_cast<std::size_t>(q - piece.out.data());
    piece.out.reserve(std::max(2 * piece.out.capacity(), used + n), used);
    q = piece.out.data() + used;
    limit = piece.out.data() + piece.out.capacity();
  };
  text::Cut cut;
  try {
    cut = text::cut_mapped_lines(
        piece.in.data(), piece.size, piece.end, piece.scratch,
        [&](std::string_view line, std::size_t from, std::size_t to, const text::FieldMap* map) {
          piece.took(from, to);
          // A short record is rebuilt in place; any other line is copied.
          make_room(line.size() + kShortRoom + 2);
          const std::string_view written =
              converted_line(line, map, piece.fields, counterparts, piece.buffer, q);
          if (written.data() == q) {
            q += written.size();
          } else {
            make_room(written.size() + 2);
            q = text::bytes::copy(q, written.data(), written.size());
          }
          *q++ = '\r';
          *q++ = '\n';
          ++piece.lines;
          return true;
        });
  } catch (...) {
    piece.stop = DrawingPiece::Stop::kError;
    piece.error = std::current_exception();
  }
  piece.out_size = static_cast<std::size_t>(q - piece.out.data());
  if (piece.stop == DrawingPiece::Stop::kError) return;
  if (cut.stop == text::CutStop::kTooLong) piece.stop = DrawingPiece::Stop::kTooLong;
  if (cut.stop == text::CutStop::kUnreadable) piece.stop = DrawingPiece::Stop::kUnreadable;
}

bool PieceReader::next(DrawingPiece& piece) {
  if (done_) return false;
  constexpr std::size_t kMaxLine = text::TextFiles::kMaxLine;
  // The bytes carried are the start of one line: at most kMaxLine + 1 with its CR.
  const std::size_t capacity =
      kMaxLine + 1 + static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, in_.unread()));
  piece.in.reserve(capacity);
  char* const p = piece.in.data();
  std::size_t len = carry_.size();
  std::memcpy(p, carry_.data(), len);
  carry_.clear();
  piece.read_error = nullptr;
  piece.lines_before = 0;
  if (too_long_) {
    piece.size = len;
    piece.end = text::PieceEnd::kTooLong;
    done_ = true;
    return true;
  }
  for (;;) {
    const text::Reader::Piece read = in_.read_piece(p + len, std::min(kPieceBytes, capacity - len));
    len += read.bytes;
    if (read.error) {
      piece.end = text::PieceEnd::kUnreadable;
      piece.read_error = read.error;
      done_ = true;
      break;
    }
    if (read.data_end) {
      piece.end = text::PieceEnd::kDataEnd;
      done_ = true;
      break;
    }
    // The piece ends after the last CR before the last byte read, where it is known whether
    // an LF follows.
    std::size_t cut = len - 1;
    while (cut > 0 && p[cut - 1] != '\r') --cut;
    if (cut > 0 && p[cut] == '\n') ++cut;
    const std::size_t tail = text::drop_nuls(p + cut, len - cut);
    const std::size_t tail_line = tail - (tail > 0 && p[cut + tail - 1] == '\r' ? 1 : 0);
    if (tail_line > kMaxLine) {
      // The line the bytes end in cannot be read: the lines before it go first.
      if (cut == 0) {
        len = tail;
        piece.end = text::PieceEnd::kTooLong;
        done_ = true;
        break;
      }
      carry_.assign(p + cut, kMaxLine + 1);
      too_long_ = true;
    } else if (cut == 0) {
      len = tail;  // no line ends yet: read on
      continue;
    } else {
      carry_.assign(p + cut, tail);
    }
    len = cut;
    piece.end = text::PieceEnd::kLineEnd;
    break;
  }
  piece.size = len;
  return true;
}

unsigned BatchConverter::default_workers() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors - 1, 3u);
}

BatchConverter::BatchConverter(PieceJob job, unsigned workers) : job_(std::move(job)) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // The system gives no more threads (a limit on processes): the waiting thread runs
      // the job when there is no worker at all.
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

void BatchConverter::start(DrawingPiece& piece) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    piece.job_done = false;
    queue_.push_back(&piece);
  }
  work_ready_.notify_one();
}

void BatchConverter::wait(DrawingPiece& piece) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!piece.job_done) {
    if (workers_.empty() && run_one(lock)) continue;
    piece_done_.wait(lock);
  }
}

void BatchConverter::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    run_one(lock);
  }
}

bool BatchConverter::run_one(std::unique_lock<std::mutex>& lock) {
  if (queue_.empty()) return false;
  DrawingPiece& piece = *queue_.front();
  queue_.pop_front();
  lock.unlock();
  try {
    job_(piece);
  } catch (...) {
    piece.stop = DrawingPiece::Stop::kError;
    piece.error = std::current_exception();
  }
  lock.lock();
  piece.job_done = true;
  piece_done_.notify_all();
  return true;
}

namespace {

// How long a thread of the record loop waits awake for another before it sleeps: a few times
// what a piece takes to be written. Put to sleep and woken, a thread would take longer than
// that on some systems (Wine wakes it through its server).
constexpr auto kAwake = std::chrono::milliseconds(1);

// Reads pieces on a thread of its own into the pieces taken, ahead of their taking, and
// starts their jobs: piece j of the drawing goes to pieces[j % pieces.size()].
class ReadAhead {
 public:
  // Pieces from first on are read. REQUIRES: reader, pieces and converter outlive it; the
  // pieces before first are read and started.
  ReadAhead(PieceReader& reader, std::vector<DrawingPiece>& pieces, BatchConverter& converter,
            std::size_t first)
      : reader_(reader), pieces_(pieces), converter_(converter), read_(first) {
    try {
      thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      // No thread: the caller reads on itself.
    }
  }
  // Stops the thread after the read it is on.
  ~ReadAhead() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    changed();
    thread_.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool started() const { return thread_.joinable(); }
  // Waits until piece j is read and started, or the data ended before it: true when it was
  // read. REQUIRES: started(); the pieces up to j - pieces.size() were taken.
  bool read(std::size_t j) {
    wait_for([&] { return read_ > j || ended_; });
    if (read_ > j) return true;
    if (error_) std::rethrow_exception(error_);
    return false;
  }
  // Piece j was taken: its place takes the piece pieces.size() further on.
  void taken(std::size_t j) {
    taken_ = j + 1;
    changed();
  }

 private:
  void work() {
    for (std::size_t j = read_;; ++j) {
      wait_for([&] { return stopping_ || j < taken_ + pieces_.size(); });
      if (stopping_) return;
      DrawingPiece& piece = pieces_[j % pieces_.size()];
      bool got = false;
      try {
        got = reader_.next(piece);
        if (got) converter_.start(piece);
      } catch (...) {
        error_ = std::current_exception();  // before ended_, which tells it
        got = false;
      }
      const bool last = !got || reader_.done();
      if (got) read_ = j + 1;
      if (last) ended_ = true;
      changed();
      if (last) return;
    }
  }

  // Returns once ready() holds: awake for kAwake, then asleep until changed() is called.
  template <typename Ready>
  void wait_for(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kAwake;
    while (!ready()) {
      if (std::chrono::steady_clock::now() >= until) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleepers_;
        awake_.wait(lock, ready);
        --sleepers_;
        return;
      }
      std::this_thread::yield();
    }
  }
  // Wakes the other thread if it sleeps. REQUIRES: what it waits for was stored just now.
  void changed() {
    if (sleepers_ == 0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    awake_.notify_all();
  }

  PieceReader& reader_;
  std::vector<DrawingPiece>& pieces_;
  BatchConverter& converter_;
  std::atomic<std::size_t> read_;       // the pieces read and started
  std::atomic<std::size_t> taken_ = 0;  // the pieces taken
  std::atomic<bool> ended_ = false;     // no piece is read after read_
  std::atomic<bool> stopping_ = false;
  std::exception_ptr error_;  // what reading raised (not a read's error: a piece keeps that)
  std::mutex mutex_;
  std::condition_variable awake_;
  std::atomic<int> sleepers_ = 0;  // the threads asleep in wait_for
  std::thread thread_;
};

}  // namespace

LoopThreads loop_threads(bool files_apart) {
  const unsigned processors = std::thread::hardware_concurrency();
  if (files_apart && processors >= 4) {
    return {.workers = std::min(processors - 2, 3u), .reader = true};
  }
  return {.workers = BatchConverter::default_workers()};
}

void run_pieces(text::Reader& in, const PieceLoop& loop) {
  PieceReader reader(in);
  std::size_t lines_before = 0;
  const auto hand_on = [&](DrawingPiece& piece) {
    piece.lines_before = lines_before;
    lines_before += piece.lines;
    return loop.take(piece);
  };
  // Outlive the converter and the reading thread, which may still be on them.
  std::vector<DrawingPiece> pieces(1);
  pieces[0].keep_last(loop.keep_last);
  if (!reader.next(pieces[0])) return;
  loop.piece_read();
  if (reader.done() || loop.workers == 0) {
    // One piece, or no worker: no thread is started, the pieces are done here in turn.
    DrawingPiece& piece = pieces[0];
    for (;;) {
      loop.job(piece);
      if (!hand_on(piece) || !reader.next(piece)) return;
      loop.piece_read();
    }
  }
  // As many pieces as the workers can be on while this thread reads the next one; a reading
  // thread reads one more meanwhile.
  const std::size_t slots = loop.workers + 1;
  pieces.resize(loop.read_apart ? slots + 1 : slots);
  for (DrawingPiece& piece : pieces) piece.keep_last(loop.keep_last);
  BatchConverter converter(loop.job, loop.workers);
  converter.start(pieces[0]);
  if (loop.read_apart) {
    ReadAhead ahead(reader, pieces, converter, 1);
    if (ahead.started()) {
      // Piece j's step comes where reading here would read it: before the first piece is
      // taken for the first ones, then after piece j - slots.
      std::size_t stepped = 1;
      const auto step_to = [&](std::size_t end) {
        for (; stepped < end && ahead.read(stepped); ++stepped) loop.piece_read();
      };
      step_to(slots);
      for (std::size_t k = 0; ahead.read(k); ++k) {
        DrawingPiece& piece = pieces[k % pieces.size()];
        converter.wait(piece);
        if (!hand_on(piece)) return;
        ahead.taken(k);
        step_to(k + slots + 1);
      }
      return;
    }
  }
  // Read here: the pieces in turn take the next one.
  std::size_t started = 1, handed = 0;
  while (!reader.done()) {
    DrawingPiece& piece = pieces[started % slots];
    if (started >= slots) {
      converter.wait(piece);
      ++handed;
      if (!hand_on(piece)) return;
    }
    reader.next(piece);
    loop.piece_read();
    converter.start(piece);
    ++started;
  }
  for (; handed < started; ++handed) {
    DrawingPiece& piece = pieces[handed % slots];
    converter.wait(piece);
    if (!hand_on(piece)) return;
  }
}

}  // namespace penmap
