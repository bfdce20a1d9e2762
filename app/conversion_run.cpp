#include "app/program.h"

#include "conversion/noset.h"
#include "text/dat_get.h"

namespace penmap {
namespace {

constexpr const char* kModule = "MAINFORM";
constexpr std::string_view kDrawing = "kuv_temp.pt";
constexpr std::string_view kDrawingCopy = "kuv_temp.pt1";
constexpr std::string_view kHeader = "kuv_temp.txt";
constexpr std::string_view kHeaderCopy = "kuv_temp.tmp";

// Removes a left-over working copy: creating it first makes the delete succeed either way.
void clear_working_copy(Program& p, std::string_view name) {
  p.files.open(name, text::Mode::kOutput, 1);
  p.files.close(1);
  p.files.remove(name);
}

}  // namespace

void convert_records(Program& p) {
  // The line read stays where the file layer read it; the fields are views into it; only
  // a rebuilt record is built, in a buffer kept from line to line: a warm loop allocates
  // nothing and copies a line only into the window and the file written.
  text::FieldViews fields;
  std::string buffer;
  while (!p.files.at_end(1)) {
    p.rt.step(kModule, 6);
    const std::string_view line = p.files.read_line_view(1);
    p.rt.print(line);
    p.files.write_line(2, converted_line(line, fields, p.CONV_MODE, p.tables, buffer));
  }
}

void BUTTON1_ON(Program& p) {
  p.rt.step(kModule, 1);
  take_direction(p);
  p.rt.step(kModule, 2);
  GETBJ(p.DEF_FILE, p.tables, p.files, p.rt);

  p.rt.step(kModule, 3);
  clear_working_copy(p, kDrawingCopy);
  p.rt.step(kModule, 4);
  p.files.rename(kDrawing, kDrawingCopy);
  p.phase = RunPhase::kDrawing;
  p.rt.step(kModule, 5);
  p.files.open(kDrawingCopy, text::Mode::kInput, 1);
  p.files.open(kDrawing, text::Mode::kNewOutput, 2);

  convert_records(p);
  p.rt.step(kModule, 7);
  p.files.close_all();
  p.rt.step(kModule, 8);
  p.files.remove(kDrawingCopy);
  p.phase = RunPhase::kNone;

  p.rt.step(kModule, 9);
  clear_working_copy(p, kHeaderCopy);
  p.rt.step(kModule, 10);
  p.files.rename(kHeader, kHeaderCopy);
  p.phase = RunPhase::kHeader;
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
  p.files.close(1);
  p.files.close(2);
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
