#include "app/program.h"

#include <optional>

#include "platform/program_file.h"
#include "platform/system.h"

namespace penmap {

int run_penmap(platform::Runtime& rt, platform::FileService& fs) {
  Program p(rt, fs);
  return run_penmap(p);
}

int run_penmap(Program& p) {
  platform::Runtime& rt = p.rt;
  rt.set_flush_hook([&p] { p.files.flush_all(); });
  int status = 0;
  std::optional<Error> failure;
  try {
    rt.create_form(form_description(), form_handlers(p));
    start_program(p);
  } catch (const ProgramEnd& end) {
    status = end.code;
    // A conversion ends the program itself; a window closed while it ran cut it short.
    if (end.window_closed && p.converting) status = kClosedDuringConversion;
  } catch (const Error& error) {
    failure = error;
  }
  // The one end path: by now every file the handlers opened is closed, each with its
  // end-of-file byte, and every new file of a rewrite cut short is gone, before any report:
  // the files under their own names were never changed but by a move of a whole file. An
  // error of a close is reported only when none came before.
  try {
    p.files.close_all();
  } catch (const Error& error) {
    if (!failure) failure = error;
  }
  if (failure) {
    help::ErrorContext& context = p.report;
    platform::FileService& fs = p.files.service();
    const ErrorSubject& subject = failure->subject();
    context.windows = platform::this_system() == platform::System::kWindows;
    try {
      // The program never changes its current directory: the settings file is in it.
      context.folder = text::working_folder(fs, kSettingsFile);
      context.file_absent = !subject.file.empty() && !fs.exists(subject.file);
    } catch (const Error&) {
      // The report is shown all the same, with what could be told of the folder.
    }
    // The Help names penmap-check by a path that runs from the working folder.
    const std::optional<std::string> check = platform::companion_program("penmap-check");
    context.check = check ? "\"" + *check + "\"" : std::string();
    rt.report_error(*failure,
                    help::error_help(rt.module(), rt.line(), failure->number(), subject, context));
    status = failure->number();
    p.failure = failure;
  }
  rt.finish(status);
  return status;
}

}  // namespace penmap
