#include "app/program.h"

#include <optional>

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
    rt.create_form(MAINFORM_description(), mainform_handlers(p));
    MAIN(p);
  } catch (const ProgramEnd& end) {
    status = end.code;
  } catch (const Error& error) {
    failure = error;
  }
  // The one end path: every file still open is closed and gets its end-of-file byte, and a
  // conversion cut short is put back, before any report, so that the drawing is whole while
  // the report is on screen. An error of the close is reported only when none came before.
  try {
    p.files.close_all();
  } catch (const Error& error) {
    if (!failure) failure = error;
  }
  restore_exchange_files(p);
  if (failure) {
    rt.report_error(*failure);
    status = failure->number();
  }
  rt.finish(status);
  return status;
}

}  // namespace penmap
