#include "app/program.h"

#include <algorithm>
#include <array>
#include <exception>

#include "app/line_end_refusal.h"
#include "conversion/batch.h"

namespace penmap {
namespace {

constexpr const char* kModule = "MAINFORM";
constexpr std::string_view kDrawing = "kuv_temp.pt";
constexpr std::string_view kDrawingCopy = "kuv_temp.pt1";
constexpr std::string_view kHeader = "kuv_temp.txt";
constexpr std::string_view kHeaderCopy = "kuv_temp.tmp";

using platform::ExchangeFiles;
using platform::FileRole;

// Tells the error report which file the step works on.
void working_on(Program& p, FileRole role, std::string_view file, std::string_view original = {}) {
  p.rt.error_context().working_on(role, file, original);
}

// A working copy is made only by renaming the whole file to it, and every ending this
// program sees puts it back; one that is there before the rename is what a killed run left
// (the only whole copy of the file), another run's at work, or not ours. It is never
// cleared: the run stops before it opens or changes anything. A link of that name counts,
// whatever it points to.
void check_no_working_copy(Program& p, std::string_view name) {
  if (p.files.exists(name)) throw Error(err::kFileExists);
}

// Windows deletes and replaces no read-only file: one would stop the run only after the
// whole conversion, at the deletion of its working copy. It is refused before anything is
// renamed or written.
void refuse_read_only(Program& p, std::string_view name) {
  if (p.files.is_read_only(name)) {
    p.rt.error_context().read_only = true;  // the Help tells how to clear it
    throw Error(err::kAccessDenied);
  }
}

// The table of the user's definition file, never another, also when the start fell back on
// the default file: a file that cannot be read stops the run before any exchange file is
// touched, and the report names it. One that can be read now is shown.
void load_chosen_table(Program& p) {
  GETBJ(p.DEF_FILE, p.tables, p.files, p.rt, Unreadable::kRaise);
  if (p.loaded_def_file != p.DEF_FILE) {
    p.loaded_def_file = p.DEF_FILE;
    p.rt.set_text("TEXT1", p.loaded_def_file);
  }
}

// The exchange file name becomes its working copy copy; from here until end_rewrite the end
// path puts it back.
void begin_rewrite(Program& p, std::string_view name, std::string_view copy, RunPhase phase) {
  p.files.rename(name, copy);
  p.phase = phase;
  p.made_identity.clear();
  p.made_whole = false;
  // The whole file is on disk under its working copy's name before a new file takes its
  // name: a file system that keeps folder changes in no order could keep the new, empty
  // file and lose the rename.
  p.files.sync_folder_of(name);
}

// Opens the working copy as file 1 and creates the new file under name as file 2; the new
// file is this run's from here on.
void open_rewrite(Program& p, std::string_view name, std::string_view copy) {
  p.files.open(copy, text::Mode::kInput, 1);
  p.files.open(name, text::Mode::kNewOutput, 2);
  p.made_identity = p.files.identity(2);
}

// The new file under its own name and the renames before it are on disk before the working
// copy goes, so that a power cut after the delete cannot leave a partial file and no copy.
void close_to_disk(Program& p, std::string_view name) {
  p.files.close(1);
  p.files.close_and_sync(2);
  p.files.sync_folder_of(name);
  p.made_whole = true;
}

// The working copy goes; the exchange file is done.
void end_rewrite(Program& p, std::string_view copy) {
  p.files.remove(copy);
  p.phase = RunPhase::kNone;
}

// An exchange file and its working copy.
struct ExchangeFile {
  std::string_view name, copy;
  FileRole role;
  RunPhase phase;  // while the file stands under its working copy's name
};
constexpr ExchangeFile kDrawingFile{kDrawing, kDrawingCopy, FileRole::kDrawing, RunPhase::kDrawing};
constexpr ExchangeFile kHeaderFile{kHeader, kHeaderCopy, FileRole::kHeader, RunPhase::kHeader};

// In the step the caller is at, makes sure f has no working copy; in step first, f becomes
// its working copy, and in the next step a new file is made under its name.
void start_rewrite(Program& p, const ExchangeFile& f, int first) {
  working_on(p, FileRole::kWorkingCopy, f.copy, f.name);
  check_no_working_copy(p, f.copy);
  p.rt.step(kModule, first);
  working_on(p, f.role, f.name);
  begin_rewrite(p, f.name, f.copy, f.phase);
  p.rt.step(kModule, first + 1);
  open_rewrite(p, f.name, f.copy);
}

// In step first, f's new file is closed to disk; in the next step its working copy goes.
void finish_rewrite(Program& p, const ExchangeFile& f, int first) {
  p.rt.step(kModule, first);
  close_to_disk(p, f.name);
  p.rt.step(kModule, first + 1);
  working_on(p, FileRole::kWorkingCopy, f.copy, f.name);
  end_rewrite(p, f.copy);
}

// name bears the file this run made.
bool is_made(Program& p, std::string_view name) {
  return !p.made_identity.empty() && p.files.identity(name) == p.made_identity;
}

// Moves the working copy back under name: over the file this run made, in one step, or onto
// a free name. A file the run did not make (a twin that a case-sensitive folder holds under
// another letter case, another program's) is never replaced or removed. False when the copy
// is not back.
bool put_back(Program& p, std::string_view name, std::string_view copy) {
  try {
    if (is_made(p, name)) {
      p.files.replace(copy, name);
    } else {
      p.files.rename(copy, name);
    }
  } catch (const Error&) {
    return false;
  }
  try {
    p.files.sync_folder_of(name);
  } catch (const Error&) {
    // The copy is back; only its staying there through a power cut is in doubt.
  }
  return true;
}

// Prints the lines of batch before end, as the record loop prints each line it reads. Of the
// lines printed between two looks at the screen only the last ones the window holds can
// show: the lines before them would scroll out unseen and are not printed.
void print_lines(Program& p, const ConversionBatch& batch, std::size_t end) {
  const auto rows = static_cast<std::size_t>(p.rt.text_area().window_rows());
  for (std::size_t i = end > rows ? end - rows : 0; i < end; ++i) p.rt.print(batch.line(i));
}

// Writes the converted batch to file 2 and prints its lines. At the first conversion error
// the lines before it are written, the lines up to it printed, and the error raised with its
// line of the drawing told to the error report. lines_before: the drawing's lines before
// the batch.
void write_batch(Program& p, const ConversionBatch& batch, std::size_t lines_before) {
  for (std::size_t k = 0; k < batch.part_count(); ++k) {
    const ConversionBatch::Part& part = batch.part(k);
    try {
      p.files.write_lines(2, part.written());
    } catch (const Error&) {
      print_lines(p, batch, part.end);
      throw;
    }
    if (part.error) {
      p.rt.error_context().line = static_cast<int>(lines_before + part.error_line + 1);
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
  ConversionBatch* pending = nullptr;         // started, not yet written
  std::array<std::size_t, 2> lines_before{};  // the drawing's lines before each batch
  std::size_t pending_lines_before = 0;
  std::size_t lines_read = 0;
  std::exception_ptr read_error;
  for (std::size_t next = 0;; next ^= 1) {
    ConversionBatch& batch = batches[next];
    batch.clear();
    lines_before[next] = lines_read;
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
      lines_read += read;
      // The pass that failed to read its line counts too.
      const std::size_t passes = read + (read_error ? 1 : 0);
      for (std::size_t i = 0; i < passes; ++i) p.rt.step(kModule, 6);
      if (read_error || read == 0) break;
    }
    if (!batch.empty()) converter.start(batch);
    if (pending != nullptr) {
      converter.wait(*pending);
      write_batch(p, *pending, pending_lines_before);
    }
    pending = batch.empty() ? nullptr : &batch;
    pending_lines_before = lines_before[next];
    if (read_error || !batch.full()) break;
  }
  if (pending != nullptr) {
    converter.wait(*pending);
    write_batch(p, *pending, pending_lines_before);
  }
  if (read_error) {
    p.rt.error_context().line = static_cast<int>(lines_read + 1);  // the line it could not read
    std::rethrow_exception(read_error);
  }
}

void BUTTON1_ON(Program& p) {
  p.rt.step(kModule, 1);
  take_direction(p);
  p.rt.step(kModule, 2);
  load_chosen_table(p);

  p.rt.step(kModule, 3);
  refuse_lost_line_ends(p);
  working_on(p, FileRole::kDrawing, kDrawing);
  refuse_read_only(p, kDrawing);
  working_on(p, FileRole::kHeader, kHeader);
  refuse_read_only(p, kHeader);
  start_rewrite(p, kDrawingFile, 4);
  convert_records(p);
  finish_rewrite(p, kDrawingFile, 7);
  p.rt.error_context().exchange = ExchangeFiles::kDrawingConverted;

  p.rt.step(kModule, 9);
  start_rewrite(p, kHeaderFile, 10);
  p.rt.step(kModule, 12);
  std::string line;
  p.rt.error_context().line = 1;
  p.files.read_line(1, line);
  p.files.write_line(2, "hd");
  while (!p.files.at_end(1)) {
    p.rt.step(kModule, 13);
    ++p.rt.error_context().line;
    p.files.read_line(1, line);
    p.files.write_line(2, line);
  }
  p.rt.error_context().line = 0;
  finish_rewrite(p, kHeaderFile, 14);
  p.rt.error_context().exchange = ExchangeFiles::kBothConverted;

  p.rt.step(kModule, 16);
  working_on(p, FileRole::kSettings, p.CFG_FILE);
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
  const bool drawing = p.phase == RunPhase::kDrawing;
  p.phase = RunPhase::kNone;
  // The working copy is the whole file as it was. Until it is back, what the run wrote
  // stays: when that is whole and on disk, the file is converted and the copy is left over.
  // The error report's Help tells what stands in the folder now.
  ExchangeFiles& told = p.rt.error_context().exchange;
  if (put_back(p, file, copy)) {
    told = drawing ? ExchangeFiles::kDrawingPutBack : ExchangeFiles::kHeaderPutBack;
  } else if (p.made_whole && is_made(p, file)) {
    told = drawing ? ExchangeFiles::kDrawingKept : ExchangeFiles::kHeaderKept;
  } else {
    told = drawing ? ExchangeFiles::kDrawingCopyLeft : ExchangeFiles::kHeaderCopyLeft;
  }
}

}  // namespace penmap
