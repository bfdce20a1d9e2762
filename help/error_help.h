// The explanation the error report's Help gives, in the words of the tool's user: what
// happened, which file, what became of the drawing files, and what to do next on the system
// the program runs on. Texts are code page 932.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::help {

// The part a file plays for the program, which decides what the explanation says of it.
enum class FileRole {
  kNone,               // the step works on no file
  kDrawing,            // "kuv_temp.pt"
  kHeader,             // "kuv_temp.txt"
  kWorkingCopy,        // "kuv_temp.pt1" or "kuv_temp.tmp", left by an earlier version
  kNewFile,            // a new file of a run's own beside the file of original
  kChanged,            // an exchange file another program changed during the run
  kDefinition,         // a definition file being loaded
  kDefaultDefinition,  // the default definition file written at every start
  kSettings,           // the settings file
};

// What had become of the drawing and its header when the program stopped.
enum class ExchangeFiles {
  kUnchanged,
  kDrawingConverted,  // the drawing is converted, the header untouched
  kBothConverted,     // both converted
};

// What a settings file written in place (a link, a folder that takes no new file) holds
// after a write the system reported as failed.
enum class SettingsLeft {
  kUntold,       // not written in place, or the write did not fail
  kPutBack,      // its old bytes are back
  kPartWritten,  // the old bytes could not be put back: it holds a part of the new ones
};

// What the program tells the error report about the files it works on. Names are code page
// 932, as the program holds them.
struct ErrorContext {
  FileRole role = FileRole::kNone;
  std::string file;      // the file the running step works on
  std::string original;  // for a working copy: the file it stands for
  int line = 0;          // the line of file the step stopped on; 0 when none
  std::string folder;    // the working folder's full path; empty when unknown
  ExchangeFiles exchange = ExchangeFiles::kUnchanged;
  SettingsLeft settings_left = SettingsLeft::kUntold;
  bool windows = false;  // the steps are told for Windows, else for Linux
  // The full path of the penmap-check beside the running program, quoted for the shell;
  // empty when there is none.
  std::string check;
  bool read_only = false;    // the program found file's read-only mark itself
  bool file_absent = false;  // nothing bears file's name: a folder that took no new file

  // The running step works on file (of role); original for a working copy.
  void working_on(FileRole r, std::string_view f, std::string_view o = {}) {
    role = r;
    file = f;
    original = o;
    line = 0;
    read_only = false;
  }
  // The running step works on no file.
  void no_file() { working_on(FileRole::kNone, {}); }
};

// The error numbers the explanation has words of its own for, ascending: the read-mes'
// tables of errors explain each of them.
std::vector<int> explained_numbers();

// The explanation of error number raised at step of module, for the files of context.
// REQUIRES: module is the routine's name as the error report shows it.
std::string error_help(std::string_view module, int step, int number, const ErrorContext& context);

}  // namespace penmap::help
