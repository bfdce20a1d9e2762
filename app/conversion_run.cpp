#include "app/program.h"

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "conversion/batch.h"
#include "errors/steps.h"
#include "run/header.h"
#include "run/line_end_refusal.h"
#include "run/records.h"
#include "run/refusals.h"
#include "text/new_file.h"

namespace penmap {
namespace {

using help::ExchangeFiles;
namespace run_step = steps::on_convert;
constexpr const char* kModule = run_step::kModule;

// The table of the user's definition file, never another, also when the start fell back on
// the default file: a file that cannot be read stops the run before any exchange file is
// touched, and the report names it. One that can be read now is shown.
void load_chosen_table(Program& p) {
  const std::string& chosen = p.settings.definition_file;
  load_table(chosen, p.table.tables, p.files, p.rt, Unreadable::kRaise);
  if (p.table.file != chosen) {
    p.table.file = chosen;
    p.rt.set_text("TEXT1", p.table.file);
  }
}

// An exchange file and the steps in which
// the new file of this run's own takes its place.
struct ExchangeFile {
  std::string_view name;
  FileRole role;
  run_step::Rewrite steps;
  ExchangeFiles converted;  // what the report tells once it is moved in place
  ErrorSubject subject() const { return subject_of(role, name); }
};
constexpr ExchangeFile kDrawingExchange{.name = kDrawingFile,
                                        .role = FileRole::kDrawing,
                                        .steps = run_step::kDrawing,
                                        .converted = ExchangeFiles::kDrawingConverted};
constexpr ExchangeFile kHeaderExchange{.name = kHeaderFile,
                                       .role = FileRole::kHeader,
                                       .steps = run_step::kHeader,
                                       .converted = ExchangeFiles::kBothConverted};

// An exchange file while the run rewrites it: the file as it stood when opened, and this
// run's new file beside it, which goes unless it is moved over the file.
struct Rewrite {
  std::optional<text::Reader> in;
  std::string read_as;  // the version of the file opened
  std::optional<text::NewFile> out;
};

// f is opened as it stands; then this run's new file is made beside it.
void start_rewrite(Program& p, const ExchangeFile& f, Rewrite& r) {
  p.rt.step(kModule, f.steps.opened);
  r.in.emplace(f.role == FileRole::kHeader ? run::open_header(p.files)
                                           : run::open_drawing(p.files, f.name));
  // The version of the file opened, not of what bears its name by now: another program may
  // have rewritten or replaced it since.
  r.read_as = r.in->version();
  p.rt.step(kModule, f.steps.new_file);  // on the same file
  r.out.emplace(p.files, f.name, f.subject());
}

// f's new file is closed to disk and held; f is let go.
void finish_writing(Program& p, const ExchangeFile& f, Rewrite& r) {
  p.rt.step(kModule, f.steps.written);
  r.in->close();
  r.out->finish();
}

// The new file is moved over f in one step, if f still bears the file read: one that
// another program deleted, replaced or wrote meanwhile is left as it stands, and the run
// stops.
void replace_file(Program& p, const ExchangeFile& f, Rewrite& r) {
  p.rt.step(kModule, f.steps.replaced);
  r.out->commit(r.read_as, [&] { p.report.exchange = f.converted; });
}

// Prints the last lines of piece, as the record loop prints each line it reads. Of the lines
// printed between two looks at the screen only the last ones the window holds can show: the
// lines before them would scroll out unseen and are not printed.
void print_lines(platform::Runtime& rt, const DrawingPiece& piece) {
  piece.for_each_last_line([&](std::string_view line) { rt.print(line); });
}

// Writes the converted piece to out and prints its lines. At the first error of the piece
// the lines before it are written, the lines up to it printed (a line that cannot be read
// is not), and the error raised about its line of in.
void write_piece(platform::Runtime& rt, const text::Reader& in, text::Writer& out,
                 const DrawingPiece& piece) {
  try {
    out.write_lines(piece.written());
  } catch (const Error&) {
    print_lines(rt, piece);
    throw;
  }
  print_lines(rt, piece);
  const std::size_t line = piece.lines_before + piece.lines + 1;
  switch (piece.stop) {
    case DrawingPiece::Stop::kNone:
      return;
    case DrawingPiece::Stop::kError:
      run::raise_at_line(in, line, piece.error);
    case DrawingPiece::Stop::kTooLong:
      run::raise_at_line(in, line, std::make_exception_ptr(Error(err::kStringTooLong)));
    case DrawingPiece::Stop::kUnreadable:
      run::raise_at_line(in, line, piece.read_error);
  }
}

}  // namespace

void convert_records(text::Reader& in, text::Writer& out, platform::Runtime& rt,
                     Direction direction, const PairTables& tables, bool files_apart) {
  // The drawing is read a piece at a time (here, or on a thread of its own where the files
  // allow), each piece converted on other threads while the next one is read, then written
  // here in line order, in one write a piece. What is written, printed and reported is what
  // converting line after line gives. The window is serviced once a piece.
  // Each line looks its number up in a table made once.
  const CounterpartTable counterparts(direction, tables);
  const LoopThreads threads = loop_threads(files_apart);
  run_pieces(in, {
                     .job = [&](DrawingPiece& piece) { convert_piece(piece, counterparts); },
                     .keep_last = static_cast<std::size_t>(rt.text_area().window_rows()),
                     .piece_read = [&] { rt.serviced_step(kModule, run_step::kRecords); },
                     .take =
                         [&](DrawingPiece& piece) {
                           write_piece(rt, in, out, piece);
                           return true;
                         },
                     .workers = threads.workers,
                     .read_apart = threads.reader,
                 });
}

void on_convert(Program& p) {
  p.settings.direction = chosen_direction(p.rt, p.settings.direction);
  load_chosen_table(p);

  // Before anything is written: nothing in the folder may keep the run from its end.
  p.rt.step(kModule, run_step::kRefusals);
  // The folder's run lock is held to the end, so that no two conversions cross: it goes
  // after the new files, which a run cut short removes on its way out.
  std::unique_ptr<platform::FolderLock> run_lock;
  // The new files a killed run left beside them go; the first refusal stops the run.
  run::look_at_refusals(
      p.files.service(), run::Exchange{}, text::remove_dead_new_files,
      [](const Error& e) { throw e; }, run_lock);

  Rewrite drawing;
  start_rewrite(p, kDrawingExchange, drawing);
  convert_records(*drawing.in, drawing.out->writer(), p.rt, p.settings.direction, p.table.tables,
                  p.files.service().files_apart());
  // From here on the run's steps are few and far between: each looks at the window, so that
  // a close ends the run at its next step, also in its last moments.
  p.rt.service_every_step();
  finish_writing(p, kDrawingExchange, drawing);
  // The settings name the table and the direction of the drawing before it changes: from
  // its replace on, the next start shows them and the next conversion uses them.
  p.rt.step(kModule, run_step::kSettings);
  store_settings(p.settings, p.files, p.report.settings_left);
  replace_file(p, kDrawingExchange, drawing);

  Rewrite header;
  start_rewrite(p, kHeaderExchange, header);
  run::copy_header(*header.in, &header.out->writer(), [&](int step) { p.rt.step(kModule, step); });
  finish_writing(p, kHeaderExchange, header);
  replace_file(p, kHeaderExchange, header);

  // The settings were stored before the drawing changed: the files are done.
  p.rt.end_program(0);
}

}  // namespace penmap
