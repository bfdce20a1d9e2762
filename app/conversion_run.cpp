#include "app/program.h"

#include <algorithm>
#include <array>
#include <exception>

#include "conversion/batch.h"

namespace penmap {
namespace {

constexpr const char* kModule = "MAINFORM";
constexpr std::string_view kDrawing = "kuv_temp.pt";
constexpr std::string_view kDrawingCopy = "kuv_temp.pt1";
constexpr std::string_view kHeader = "kuv_temp.txt";
constexpr std::string_view kHeaderCopy = "kuv_temp.tmp";

// A working copy is made only by renaming the whole file to it, and every ending this
// program sees puts it back; one that is there before the rename is what a killed run left
// (the only whole copy of the file), another run's at work, or not ours. It is never
// cleared: the run stops before it opens or changes anything. A link of that name counts,
// whatever it points to.
void check_no_working_copy(Program& p, std::string_view name) {
  if (p.files.exists(name)) throw Error(err::kFileExists);
}

// The new file under its own name and the renames before it are on disk before the working
// copy goes, so that a power cut after the delete cannot leave a partial file and no copy.
void close_to_disk(Program& p, std::string_view name) {
  p.files.close(1);
  p.files.close_and_sync(2);
  p.files.sync_folder_of(name);
}

// Prints the lines of batch before end, as the record loop prints each line it reads. Of the
// lines printed between two looks at the screen only the last ones the window holds can
// show: the lines before them would scroll out unseen and are not printed.
void print_lines(Program& p, const ConversionBatch& batch, std::size_t end) {
  const auto rows = static_cast<std::size_t>(p.rt.text_area().window_rows());
  for (std::size_t i = end > rows ? end - rows : 0; i < end; ++i) p.rt.print(batch.line(i));
}

// Writes the converted batch to file 2 and prints its lines. At the first conversion error
// the lines before it are written, the lines up to it printed, and the error raised.
void write_batch(Program& p, const ConversionBatch& batch) {
  for (std::size_t k = 0; k < batch.part_count(); ++k) {
    const ConversionBatch::Part& part = batch.part(k);
    try {
      p.files.write_lines(2, part.written());
    } catch (const Error&) {
      print_lines(p, batch, part.end);
      throw;
    }
    if (part.error) {
      print_lines(p, batch, part.error_line + 1);
      std::rethrow_exception(part.error);
    }
  }
  print_lines(p, batch, batch.size());
}

}  // namespace

void convert_records(Program& p) {
  // Lines are read here in batches; each batch is converted on other threads while the
  // next one is read, then written here in line order. What is written, printed and
  // reported is what converting line after line gives: a batch stops at a read error and
  // is written up to its first conversion error before either is raised.
  std::array<ConversionBatch, 2> batches;  // outlive the converter, which may still use them
  BatchConverter converter(p.CONV_MODE, p.tables);
  ConversionBatch* pending = nullptr;  // started, not yet written
  std::exception_ptr read_error;
  for (std::size_t next = 0;; next ^= 1) {
    ConversionBatch& batch = batches[next];
    batch.clear();
    // A pass of the loop for each line read: a few lines are read at a time, then their
    // passes are counted.
    constexpr std::size_t kLinesAtOnce = 64;
    while (!batch.full()) {
      const std::size_t before = batch.size();
      try {
        p.files.read_lines(1, batch.lines(),
                           std::min(before + kLinesAtOnce, ConversionBatch::kMaxLines),
                           ConversionBatch::kMaxBytes);
      } catch (const Error&) {
        read_error = std::current_exception();
      }
      const std::size_t read = batch.size() - before;
      // The pass that failed to read its line counts too.
      const std::size_t passes = read + (read_error ? 1 : 0);
      for (std::size_t i = 0; i < passes; ++i) p.rt.step(kModule, 6);
      if (read_error || read == 0) break;
    }
    if (!batch.empty()) converter.start(batch);
    if (pending != nullptr) {
      converter.wait(*pending);
      write_batch(p, *pending);
    }
    pending = batch.empty() ? nullptr : &batch;
    if (read_error || !batch.full()) break;
  }
  if (pending != nullptr) {
    converter.wait(*pending);
    write_batch(p, *pending);
  }
  if (read_error) std::rethrow_exception(read_error);
}

void BUTTON1_ON(Program& p) {
  p.rt.step(kModule, 1);
  take_direction(p);
  p.rt.step(kModule, 2);
  GETBJ(p.DEF_FILE, p.tables, p.files, p.rt);

  p.rt.step(kModule, 3);
  check_no_working_copy(p, kDrawingCopy);
  p.rt.step(kModule, 4);
  p.files.rename(kDrawing, kDrawingCopy);
  p.phase = RunPhase::kDrawing;
  // The whole file is on disk under its working copy's name before a new file takes its
  // name: a file system that keeps folder changes in no order could keep the new, empty
  // file and lose the rename.
  p.files.sync_folder_of(kDrawing);
  p.rt.step(kModule, 5);
  p.files.open(kDrawingCopy, text::Mode::kInput, 1);
  p.files.open(kDrawing, text::Mode::kNewOutput, 2);

  convert_records(p);
  p.rt.step(kModule, 7);
  close_to_disk(p, kDrawing);
  p.rt.step(kModule, 8);
  p.files.remove(kDrawingCopy);
  p.phase = RunPhase::kNone;

  p.rt.step(kModule, 9);
  check_no_working_copy(p, kHeaderCopy);
  p.rt.step(kModule, 10);
  p.files.rename(kHeader, kHeaderCopy);
  p.phase = RunPhase::kHeader;
  // The whole file is on disk under its working copy's name before a new file takes its
  // name: a file system that keeps folder changes in no order could keep the new, empty
  // file and lose the rename.
  p.files.sync_folder_of(kHeader);
  p.rt.step(kModule, 11);
  p.files.open(kHeaderCopy, text::Mode::kInput, 1);
  p.files.open(kHeader, text::Mode::kNewOutput, 2);
  p.rt.step(kModule, 12);
  std::string line;
  p.files.read_line(1, line);
  p.files.write_line(2, "hd");
  while (!p.files.at_end(1)) {
    p.rt.step(kModule, 13);
    p.files.read_line(1, line);
    p.files.write_line(2, line);
  }
  p.rt.step(kModule, 14);
  close_to_disk(p, kHeader);
  p.rt.step(kModule, 15);
  p.files.remove(kHeaderCopy);
  p.phase = RunPhase::kNone;

  p.rt.step(kModule, 16);
  store_settings(p);
  p.rt.step(kModule, 17);
  p.rt.end_program(0);
}

void restore_exchange_files(Program& p) {
  std::string_view file, copy;
  switch (p.phase) {
    case RunPhase::kNone:
      return;
    case RunPhase::kDrawing:
      file = kDrawing, copy = kDrawingCopy;
      break;
    case RunPhase::kHeader:
      file = kHeader, copy = kHeaderCopy;
      break;
  }
  p.phase = RunPhase::kNone;
  // The working copy is the whole file as it was; the file under its own name is partial.
  try {
    try {
      p.files.remove(file);
    } catch (const Error& e) {
      if (e.number() != err::kFileNotFound) throw;
    }
    p.files.rename(copy, file);
  } catch (const Error&) {
    // Nothing more can be done here; the working copy is left for the user.
  }
}

}  // namespace penmap
