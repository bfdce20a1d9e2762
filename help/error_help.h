// The explanation the error report's Help gives, in the words of the tool's user: what
// happened, which file, what became of the drawing files, and what to do next on the system
// the program runs on. Texts are code page 932.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors/error_subject.h"

namespace penmap::help {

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

// What the program tells the error report of its run, beside what the error is about.
// Names are code page 932, as the program holds them.
struct ErrorContext {
  std::string folder;  // the working folder's full path; empty when unknown
  ExchangeFiles exchange = ExchangeFiles::kUnchanged;
  SettingsLeft settings_left = SettingsLeft::kUntold;
  bool windows = false;  // the steps are told for Windows, else for Linux
  // The full path of the penmap-check beside the running program, quoted for the shell;
  // empty when there is none.
  std::string check;
  bool file_absent = false;  // nothing bears the subject's file: a folder that took no new file
};

// The explanation of error number raised at step of module, about subject, in the run that
// context tells. REQUIRES: module is the routine's name as the error report shows it.
std::string error_help(std::string_view module, int step, int number, const ErrorSubject& subject,
                       const ErrorContext& context);

}  // namespace penmap::help
