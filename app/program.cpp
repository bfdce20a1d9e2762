#include "app/program.h"

#include "app/new_files.h"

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
  // The one end path: every file still open is closed and gets its end-of-file byte, and the
  // new files of a rewrite cut short go, before any report: the files under their own names
  // were never changed but by a move of a whole file. An error of the close is reported only when
  // none came before.
  try {
    p.files.close_all();
  } catch (const Error& error) {
    if (!failure) failure = error;
  }
  remove_new_files(p);
  if (failure) {
    help::ErrorContext& context = p.error_context;
    context.windows = platform::this_system() == platform::System::kWindows;
    try {
      // The program never changes its current directory: the settings file is in it.
      context.folder = text::working_folder(p.fs, kSettingsFile);
      context.file_absent = !context.file.empty() && !p.fs.exists(context.file);
    } catch (const Error&) {
      // The report is shown all the same, with what could be told of the folder.
    }
    // The Help names penmap-check by a path that runs from the working folder.
    const std::optional<std::string> check = platform::companion_program("penmap-check");
    context.check = check ? "\"" + *check + "\"" : std::string();
    rt.report_error(*failure, help::error_help(rt.module(), rt.line(), failure->number(), context));
    status = failure->number();
  }
  rt.finish(status);
  return status;
}

}  // namespace penmap
