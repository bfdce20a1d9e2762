#include "app/program.h"

#include <algorithm>
#include <array>
#include <exception>

#include "app/line_end_refusal.h"
#include "app/new_files.h"
#include "conversion/batch.h"
#include "errors/steps.h"

namespace penmap {
namespace {

using help::ExchangeFiles;
using help::FileRole;
namespace run_step = steps::on_convert;
constexpr const char* kModule = run_step::kModule;

// Tells the error report which file the step works on.
void working_on(Program& p, FileRole role, std::string_view file, std::string_view original = {}) {
  p.error_context.working_on(role, file, original);
}

// A working copy is never made by this program; one in the folder is what a killed run of
// an earlier version left (maybe the only whole copy of the file), or not ours. It is never
// touched: the run stops before it changes anything. A link of that name counts, whatever
// it points to.
void check_no_working_copy(Program& p, std::string_view copy, std::string_view name) {
  working_on(p, FileRole::kWorkingCopy, copy, name);
  if (p.files.exists(copy)) throw Error(err::kFileExists);
}

// The new files a killed run left beside name go; one that a live run in this folder holds
// stops this run before it changes anything.
void check_no_live_run(Program& p, std::string_view name) {
  const std::string live = remove_dead_new_files(p.fs, name);
  if (live.empty()) return;
  working_on(p, FileRole::kNewFile, live, name);
  throw Error(err::kFileExists);
}

// Windows deletes and replaces no read-only file: one would stop the run only after the
// whole conversion, at its replace. It is refused before anything is written.
void refuse_read_only(Program& p, std::string_view name) {
  if (p.files.is_read_only(name)) {
    p.error_context.read_only = true;  // the Help tells how to clear it
    throw Error(err::kAccessDenied);
  }
}

// The table of the user's definition file, never another, also when the start fell back on
// the default file: a file that cannot be read stops the run before any exchange file is
// touched, and the report names it. One that can be read now is shown.
void load_chosen_table(Program& p) {
  load_table(p.definition_file, p.tables, p.files, p.rt, p.error_context, Unreadable::kRaise);
  if (p.loaded_def_file != p.definition_file) {
    p.loaded_def_file = p.definition_file;
    p.rt.set_text("TEXT1", p.loaded_def_file);
  }
}

// An exchange file, its left-over working copy of earlier versions, and the steps in which
// the new file of this run's own takes its place.
struct ExchangeFile {
  std::string_view name, copy;
  FileRole role;
  run_step::Rewrite steps;
};
constexpr ExchangeFile kDrawingExchange{.name = kDrawingFile,
                                        .copy = kDrawingCopy,
                                        .role = FileRole::kDrawing,
                                        .steps = run_step::kDrawing};
constexpr ExchangeFile kHeaderExchange{.name = kHeaderFile,
                                       .copy = kHeaderCopy,
                                       .role = FileRole::kHeader,
                                       .steps = run_step::kHeader};

// What the run knows of an exchange file while it rewrites it.
struct Rewrite {
  std::string read_as;   // the file's version when it was opened
  std::string new_file;  // this run's new file beside it
};

// f is opened as file 1, as it stands; then this run's new file beside it is created as
// file 2.
Rewrite start_rewrite(Program& p, const ExchangeFile& f) {
  Rewrite r;
  p.rt.step(kModule, f.steps.opened);
  working_on(p, f.role, f.name);
  p.files.open(f.name, text::Mode::kInput, 1);
  r.read_as = p.fs.version(f.name);
  p.rt.step(kModule, f.steps.new_file);  // on the same file
  r.new_file = create_new_file(p, f.name, 2);
  if (p.fs.is_file(f.name)) p.fs.copy_permissions(f.name, r.new_file);
  return r;
}

// f's new file is closed to disk and held; file 1 is let go.
void finish_writing(Program& p, const ExchangeFile& f) {
  p.rt.step(kModule, f.steps.written);  // still on f, as since its open
  p.files.close(1);
  p.held = close_new_file(p, 2);
}

// The new file is moved over f in one step, if f still bears the file read: one that
// another program deleted, replaced or wrote meanwhile is left as it stands, and the run
// stops.
void replace_file(Program& p, const ExchangeFile& f, const Rewrite& r) {
  p.rt.step(kModule, f.steps.replaced);
  working_on(p, FileRole::kChanged, f.name);
  const std::string now = p.fs.version(f.name);
  if (now.empty()) throw Error(err::kFileNotFound);
  if (now != r.read_as) throw Error(err::kAccessDenied);
  working_on(p, f.role, f.name);
  move_new_file(p, std::move(p.held), r.new_file, f.name);
  p.error_context.exchange = f.role == FileRole::kDrawing ? ExchangeFiles::kDrawingConverted
                                                          : ExchangeFiles::kBothConverted;
  p.files.sync_folder_of(f.name);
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
      p.error_context.line = static_cast<int>(lines_before + part.error_line + 1);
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
  BatchConverter converter(p.direction, p.tables);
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
      for (std::size_t i = 0; i < passes; ++i) p.rt.step(kModule, run_step::kRecords);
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
    p.error_context.line = static_cast<int>(lines_read + 1);  // the line it could not read
    std::rethrow_exception(read_error);
  }
}

void on_convert(Program& p) {
  p.rt.step(kModule, run_step::kDirection);
  take_direction(p);
  p.rt.step(kModule, run_step::kTable);
  load_chosen_table(p);

  // Before anything is written: nothing in the folder may keep the run from its end.
  p.rt.step(kModule, run_step::kRefusals);
  for (const ExchangeFile& f : {kDrawingExchange, kHeaderExchange}) {
    working_on(p, f.role, f.name);
    refuse_read_only(p, f.name);
  }
  for (const ExchangeFile& f : {kDrawingExchange, kHeaderExchange})
    check_no_working_copy(p, f.copy, f.name);
  for (const ExchangeFile& f : {kDrawingExchange, kHeaderExchange}) check_no_live_run(p, f.name);
  refuse_lost_line_ends(p);

  const Rewrite drawing = start_rewrite(p, kDrawingExchange);
  convert_records(p);
  finish_writing(p, kDrawingExchange);
  // The settings name the table and the direction of the drawing before it changes: from
  // its replace on, the next start shows them and the next conversion uses them.
  p.rt.step(kModule, run_step::kSettings);
  working_on(p, FileRole::kSettings, p.settings_file);
  store_settings(p);
  replace_file(p, kDrawingExchange, drawing);

  p.rt.step(kModule, run_step::kHeaderBegins);
  const Rewrite header = start_rewrite(p, kHeaderExchange);
  p.rt.step(kModule, run_step::kHeaderFirstLine);
  std::string line;
  p.error_context.line = 1;
  p.files.read_line(1, line);
  p.files.write_line(2, "hd");
  while (!p.files.at_end(1)) {
    p.rt.step(kModule, run_step::kHeaderLines);
    ++p.error_context.line;
    p.files.read_line(1, line);
    p.files.write_line(2, line);
  }
  p.error_context.line = 0;
  finish_writing(p, kHeaderExchange);
  replace_file(p, kHeaderExchange, header);

  // The settings were stored before the drawing changed: the files are done.
  p.rt.step(kModule, run_step::kFilesDone);
  p.rt.step(kModule, run_step::kEnd);
  p.rt.end_program(0);
}

}  // namespace penmap
