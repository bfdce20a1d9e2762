#include "app/program.h"

namespace penmap {

int run_penmap(platform::Runtime& rt, platform::FileService& fs) {
  Program p(rt, fs);
  rt.set_flush_hook([&p] { p.files.flush_all(); });
  int status = 0;
  bool reported = false;
  try {
    rt.create_form(MAINFORM_description(), mainform_handlers(p));
    MAIN(p);
  } catch (const ProgramEnd& end) {
    status = end.code;
  } catch (const Error& error) {
    // Files first, so that the drawing is whole again while the report is on screen.
    try {
      p.files.close_all();
    } catch (const Error&) {
    }
    restore_exchange_files(p);
    rt.report_error(error);
    status = error.number();
    reported = true;
  }
  // The one end path: every file still open is closed and gets its end-of-file byte.
  try {
    p.files.close_all();
  } catch (const Error& error) {
    if (!reported) {
      rt.report_error(error);
      status = error.number();
    }
  }
  restore_exchange_files(p);
  rt.finish(status);
  return status;
}

}  // namespace penmap
