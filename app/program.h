// The program: its shared settings and tables, the main routine, the form's handlers, and
// the one end path that closes every file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/load_table.h"
#include "conversion/direction.h"
#include "help/error_help.h"
#include "platform/file_service.h"
#include "platform/runtime.h"
#include "text/text_file.h"

namespace penmap {

struct Program {
  Program(platform::Runtime& runtime, platform::FileService& file_service)
      : rt(runtime), fs(file_service), files(file_service) {}

  platform::Runtime& rt;
  // The file services themselves: for the settings file's links and replace, and for what
  // the error report tells of the folder and the system.
  platform::FileService& fs;
  text::TextFiles files;
  // What the error report's Help is told of the files the running step works on.
  help::ErrorContext error_context;

  // The three settings every handler shares.
  std::string definition_file{kDefaultDefFile};
  std::string settings_file{kSettingsFile};
  Direction direction = Direction::kColourToWidth;

  // A conversion has begun (on_convert was called): closing the window from then on ends the
  // program with kClosedDuringConversion, not 0.
  bool converting = false;

  PairTables tables;
  // The definition file whose pairs the tables hold and TEXT1 shows: definition_file, or the
  // default file after a fallback (definition_file keeps the user's choice all the same).
  std::string loaded_def_file;
  // The new files this run made beside the files it rewrites and has not yet moved over
  // them (new_files.h), and the one it holds closed to disk until its move: the end path
  // removes them.
  std::vector<std::string> new_files;
  std::unique_ptr<platform::File> held;
};

// The main routine: settings, default definition file, settings file, then the event wait.
// Never returns normally: the program ends by ProgramEnd or an error.
void start_program(Program& p);

// Writes the settings file: definition_file, then direction in integer form, replacing the file as
// a whole (see settings_file.cpp). Uses file number 1, which is free again afterwards.
void store_settings(Program& p);

// Writes the default definition file definition_file beside itself and moves it over its name.
void write_default_definition_file(Program& p);

// Sets direction from the option buttons RADIO1, RADIO2: the last selected one wins;
// when neither is selected it keeps its value.
void take_direction(Program& p);

// The form's handlers, bound by event name.
std::map<std::string, platform::Handler> form_handlers(Program& p);
void on_form_start(Program& p);
void on_convert(Program& p);
void on_choose_definition_file(Program& p);
void on_show_pairs(Program& p);
// The record loop of on_convert: every line of file 1 is converted and written to file 2,
// until file 1 is at its end; the output window shows the lines as they go by.
void convert_records(Program& p);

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
