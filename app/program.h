// The program: what its handlers share (the window, the files, the settings, the table), the
// main routine, the form's handlers, and the one end path.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/load_table.h"
#include "conversion/direction.h"
#include "definitions/file_names.h"
#include "definitions/pair_table.h"
#include "errors/error.h"
#include "help/error_help.h"
#include "platform/file_service.h"
#include "platform/runtime.h"
#include "text/text_file.h"

namespace penmap {

// The settings every handler shares; the settings file keeps the first and the last.
struct Settings {
  std::string definition_file{kDefaultDefFile};
  std::string settings_file{kSettingsFile};
  Direction direction = Direction::kColourToWidth;
};

// The conversion tables and the definition file whose pairs they hold: the settings'
// definition file, or the default file after a fallback (the settings keep the user's choice
// all the same, which TEXT1 shows with a note that it could not be read).
struct LoadedTable {
  PairTables tables;
  std::string file;
};

struct Program {
  Program(platform::Runtime& runtime, platform::FileService& file_service)
      : rt(runtime), files(file_service) {}

  platform::Runtime& rt;
  text::TextFiles files;
  Settings settings;
  LoadedTable table;
  // What the run has done to the files by now, for the error report.
  help::ErrorContext report;
  // A conversion has begun (on_convert was called): closing the window from then on ends the
  // program with kClosedDuringConversion, not 0.
  bool converting = false;
  // After run_penmap: the error the report showed, if one did.
  std::optional<Error> failure;
};

// The main routine (module "MAIN"): settings, default definition file, settings file, then
// the event wait. Never returns normally: the program ends by ProgramEnd or an error.
void start_program(Program& p);

// Writes the settings file: the definition file, then the direction in integer form,
// replacing the file as a whole (see settings_file.cpp). What a file written in place holds
// after a failed write is told in left.
void store_settings(const Settings& settings, text::TextFiles& files, help::SettingsLeft& left);

// Writes the default definition file name beside itself and moves it over its name.
// REQUIRES: name is no folder, FIFO, device or socket (the start refuses those first).
void write_default_definition_file(const std::string& name, text::TextFiles& files);

// The direction of the option buttons RADIO1, RADIO2: the last selected one wins; when
// neither is selected, current.
Direction chosen_direction(platform::Runtime& rt, Direction current);

// The form's handlers, bound by event name (module "MAINFORM").
std::map<std::string, platform::Handler> form_handlers(Program& p);
void on_form_start(Program& p);
void on_convert(Program& p);
void on_choose_definition_file(Program& p);
void on_show_pairs(Program& p);

// The record loop of on_convert: every line of in is converted and written to out, until in
// is at its end; the output window shows the lines as they go by. files_apart: in may be
// read on a thread of its own while out is written (FileService::files_apart).
void convert_records(text::Reader& in, text::Writer& out, platform::Runtime& rt,
                     Direction direction, const PairTables& tables, bool files_apart);

// The form's description, which every back end builds its window from.
platform::FormDescription form_description();

// The exit status of a program whose window was closed while a conversion ran: the files
// are as they were, and the run did not finish (no error number and no other status of the
// program is 4).
inline constexpr int kClosedDuringConversion = 4;

// Runs the whole program on a run-time and file services; returns the exit status.
int run_penmap(platform::Runtime& rt, platform::FileService& fs);
// The same with a program made on them, which holds afterwards how the run ended.
int run_penmap(Program& p);

}  // namespace penmap
