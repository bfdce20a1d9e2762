// The conversion's hot path, piece by piece and as the whole record loop: line reading,
// split_fields, the record rewrite, the print into the output window. Every benchmark reports
// bytes/s and allocs_per_line, the operator new calls per line once its buffers are warm.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench/alloc_counter.h"
#include "bench/drawing.h"
#include "conversion/line_converter.h"
#include "definitions/tables_testing.h"
#include "errors/error_subject.h"
#include "platform/file_service.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "platform/posix/posix_file_service.h"
#include "platform/text_area.h"
#include "text/field_split.h"
#include "text/text_file.h"

namespace penmap::bench {
namespace {

constexpr std::size_t kRecords = 100000;

struct Drawing {
  std::string bytes;
  std::vector<std::string> lines;
};

const Drawing& drawing() {
  static const Drawing d = [] {
    Drawing made{make_drawing(kRecords), {}};
    made.lines = lines_of(made.bytes);
    return made;
  }();
  return d;
}

// A folder of its own under $TMPDIR (or /tmp), removed with the object.
class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/penmap-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void report(benchmark::State& state, std::size_t bytes_per_pass, std::size_t lines_per_pass,
            std::uint64_t allocations) {
  const auto passes = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes_per_pass));
  state.counters["lines_per_s"] =
      benchmark::Counter(passes * static_cast<double>(lines_per_pass), benchmark::Counter::kIsRate);
  state.counters["allocs_per_line"] =
      static_cast<double>(allocations) / (passes * static_cast<double>(lines_per_pass));
}

// How a benchmark reads the lines: as the record loop does, many at a time into a line
// buffer, or one at a time into a string.
enum Reading { kIntoString = 0, kMany = 1 };

// Reads every line of name; adds the allocations made while reading (not those of open and
// close) to allocated and returns the number of lines.
std::size_t read_all(text::TextFiles& files, const std::string& name, Reading how,
                     std::string& line, text::LineBuffer& buffer, std::uint64_t& allocated) {
  text::Reader in = files.read(name, FileRole::kDrawing);
  const std::uint64_t before = allocations();
  std::size_t n = 0;
  if (how == kMany) {
    // Batches of the record loop's size, 64 lines a call.
    for (;;) {
      buffer.clear();
      while (buffer.size() < 8192 && in.read_lines(buffer, buffer.size() + 64, 512 * 1024)) {
      }
      if (buffer.empty()) break;
      benchmark::DoNotOptimize(buffer.line(buffer.size() - 1).data());
      n += buffer.size();
    }
  }
  while (how != kMany && !in.at_end()) {
    in.read_line(line);
    benchmark::DoNotOptimize(line.data());
    ++n;
  }
  allocated += allocations() - before;
  in.close();
  return n;
}

void read_lines(benchmark::State& state, platform::FileService& fs, const std::string& name) {
  const auto how = static_cast<Reading>(state.range(0));
  text::TextFiles files(fs);
  std::string line;
  text::LineBuffer buffer;
  std::uint64_t allocated = 0;
  const std::size_t lines = read_all(files, name, how, line, buffer, allocated);  // warms up
  allocated = 0;
  for (auto _ : state) read_all(files, name, how, line, buffer, allocated);
  report(state, drawing().bytes.size(), lines, allocated);
}

// Arg 1: read_lines (the record loop's way), 0: read_line into a string.
void BM_ReadLines_Memory(benchmark::State& state) {
  platform::MemoryFileService fs;
  fs.set_bytes("in", drawing().bytes);
  read_lines(state, fs, "in");
}
BENCHMARK(BM_ReadLines_Memory)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadLines_File(benchmark::State& state) {
  TempFolder folder;
  write_file(folder.file("in"), drawing().bytes);
  const auto fs = platform::make_system_file_service();
  read_lines(state, *fs, folder.file("in"));
}
BENCHMARK(BM_ReadLines_File)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

template <typename Fields>
void BM_SplitFields(benchmark::State& state) {
  const auto& lines = drawing().lines;
  Fields fields;
  std::int16_t count = 0;
  for (const std::string& line : lines) text::split_fields(line, fields, count);
  const std::uint64_t before = allocations();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      text::split_fields(line, fields, count);
      benchmark::DoNotOptimize(count);
    }
  }
  report(state, drawing().bytes.size(), lines.size(), allocations() - before);
}
// The record loop's form, and the copying form the definition file loader uses.
BENCHMARK(BM_SplitFields<text::FieldViews>)
    ->Name("BM_SplitFields_Views")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitFields<text::FieldArray>)
    ->Name("BM_SplitFields_Strings")
    ->Unit(benchmark::kMillisecond);

// With the counterpart table the conversion makes once, as its batch converter does.
void BM_ConvertLine(benchmark::State& state) {
  const auto& lines = drawing().lines;
  const CounterpartTable counterparts(Direction::kColourToWidth, default_tables());
  text::FieldViews fields;
  std::string buffer;
  for (const std::string& line : lines) converted_line(line, fields, counterparts, buffer);
  const std::uint64_t before = allocations();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(converted_line(line, fields, counterparts, buffer).data());
    }
  }
  report(state, drawing().bytes.size(), lines.size(), allocations() - before);
}
BENCHMARK(BM_ConvertLine)->Unit(benchmark::kMillisecond);

void BM_Print(benchmark::State& state) {
  const auto& lines = drawing().lines;
  platform::TextArea area(80, 20);
  area.set_window(6, 14);
  const std::uint64_t before = allocations();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      area.print(line);
      area.end_line();
    }
    benchmark::DoNotOptimize(area.version());
  }
  report(state, drawing().bytes.size(), lines.size(), allocations() - before);
}
BENCHMARK(BM_Print)->Unit(benchmark::kMillisecond);

// The whole record loop of the conversion run (on_convert's convert_records) on a program
// over the headless run-time: read, print, classify, rewrite, write, with the flushes the
// run makes.
class RecordLoop {
 public:
  explicit RecordLoop(platform::FileService& fs) : rt_({}, transcript_, fs), p_(rt_, fs) {
    rt_.set_flush_hook([this] { p_.files.flush_all(); });
    rt_.set_output_window(6, 14);
    p_.table.tables = default_tables();
    p_.settings.direction = Direction::kColourToWidth;
  }
  void run(const std::string& in_name, const std::string& out_name) {
    text::Reader in = p_.files.read(in_name, FileRole::kDrawing);
    text::Writer out = p_.files.write(out_name, text::WriteMode::kTruncate, ErrorSubject{});
    convert_records(in, out, p_.rt, p_.settings.direction, p_.table.tables,
                    p_.files.service().files_apart());
    out.close();
    in.close();
  }

 private:
  std::ostream transcript_{nullptr};
  platform::HeadlessRuntime rt_;
  Program p_;
};

// The allocations of one run grow with the drawing or they do not: the run over a drawing
// twice as long tells. Counters allocs_per_line (the growth) and allocs_per_run.
void count_run_allocations(benchmark::State& state, RecordLoop& loop, const std::string& in,
                           const std::string& in_twice, const std::string& out) {
  loop.run(in_twice, out);  // the output file's storage, where it is memory, is warm now
  std::uint64_t before = allocations();
  loop.run(in, out);
  const std::uint64_t once = allocations() - before;
  before = allocations();
  loop.run(in_twice, out);
  const std::uint64_t twice = allocations() - before;
  state.counters["allocs_per_line"] = (static_cast<double>(twice) - static_cast<double>(once)) /
                                      static_cast<double>(drawing().lines.size());
  state.counters["allocs_per_run"] = static_cast<double>(once);
}

void report_loop(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(drawing().bytes.size()));
  state.counters["lines_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(drawing().lines.size()),
      benchmark::Counter::kIsRate);
}

void BM_RecordLoop_Memory(benchmark::State& state) {
  platform::MemoryFileService fs;
  fs.set_bytes("in", drawing().bytes);
  fs.set_bytes("in2", drawing().bytes + drawing().bytes);
  RecordLoop loop(fs);
  count_run_allocations(state, loop, "in", "in2", "out");
  for (auto _ : state) loop.run("in", "out");
  report_loop(state);
}
BENCHMARK(BM_RecordLoop_Memory)->Unit(benchmark::kMillisecond);

void BM_RecordLoop_File(benchmark::State& state) {
  TempFolder folder;
  write_file(folder.file("in"), drawing().bytes);
  write_file(folder.file("in2"), drawing().bytes + drawing().bytes);
  const auto fs = platform::make_system_file_service();
  RecordLoop loop(*fs);
  count_run_allocations(state, loop, folder.file("in"), folder.file("in2"), folder.file("out"));
  for (auto _ : state) loop.run(folder.file("in"), folder.file("out"));
  report_loop(state);
}
BENCHMARK(BM_RecordLoop_File)->Unit(benchmark::kMillisecond);

// The whole conversion on disk against the least a durable conversion must do, over a
// drawing of a million records: the durable replace writes a copy of the drawing to a new
// file, flushes it and moves it over the drawing. The conversion runs with early write-back
// (Arg 1: its new drawing is pushed towards the disk every few megabytes while it is
// written, so that the flush at its end has little left) or without (Arg 0). The files of
// each run are on disk before it starts.
const std::string& big_drawing() {
  static const std::string d = make_drawing(1000000);
  return d;
}

void put_on_disk(const TempFolder& folder) {
  write_file(folder.file("kuv_temp.pt"), big_drawing());
  write_file(folder.file("kuv_temp.txt"), "h\r\nscale 1/100\r\n");
  ::sync();
}

void BM_Conversion_Durable(benchmark::State& state) {
  const auto fs = platform::make_posix_file_service(
      state.range(0) != 0 ? platform::kWritebackStep : 0, platform::kLockPatience);
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    put_on_disk(folder);
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(folder.file(""));
    std::ostringstream transcript;
    platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, *fs);
    state.ResumeTiming();
    if (run_penmap(rt, *fs) != 0) state.SkipWithError("the conversion failed");
    state.PauseTiming();
    std::filesystem::current_path(back);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(big_drawing().size()));
}
BENCHMARK(BM_Conversion_Durable)
    ->ArgName("writeback")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DurableReplace(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    put_on_disk(folder);
    state.ResumeTiming();
    const std::string copy = folder.file("copy");
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const std::string& bytes = big_drawing();
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(copy.c_str(), folder.file("kuv_temp.pt").c_str()) != 0) {
      state.SkipWithError("the durable replace failed");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(big_drawing().size()));
}
BENCHMARK(BM_DurableReplace)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace penmap::bench
