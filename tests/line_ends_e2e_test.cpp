// Line ends that would lose or skip data, end to end: the run stops before anything is
// renamed or written, and every file keeps every byte; a stray line feed inside a line of a
// CR LF file converts as any other line.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

TEST(LineEnds, FilesThatWouldLoseLinesAreRefusedWhole) {
  const std::string drawing = "/ 1 2 3 4 5 7 6 7 9\r\n";
  struct Case {
    const char* name;
    std::string pt, txt;
    const char* file;  // the file the Help names
  } cases[] = {
      {"a header of line feeds only", drawing, "h\nscale 1/100\n", "kuv_temp.txt"},
      {"a header whose first line swallows a line feed", drawing, "h\nscale 1/100\r\nx\r\n",
       "kuv_temp.txt"},
      {"a drawing of line feeds only", "/ 1 2 3 4 5 7 6 7 9\n/ 1 2 3 4 5 2 6 7 9\n", kHeader,
       "kuv_temp.pt"},
      {"both: the drawing is told first", "/ 1 2 3 4 5 7 6 7 9\n", "h\nx\n", "kuv_temp.pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("kuv_temp.pt", c.pt);
    dir.write("kuv_temp.txt", c.txt);
    const auto run = run_headless(dir, "click BUTTON1\n");
    expect_error_end(run, 62, "MAINFORM [3行]");
    expect_help_holds(run, {std::string("ファイル: ") + c.file, "何も変更していません",
                            "図面プログラムから書き出し直して", "CR LF"});
    expect_exchange_left(dir, c.pt, c.txt, settings(sjis(kDefName), " 1 "));
    EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
}

// Only a file without any CR LF reads as one line: a line feed inside a line of a CR LF
// drawing, or after the header's first line, stays part of its line as before.
TEST(LineEnds, StrayLineFeedsInsideLaterLinesConvertAsBefore) {
  Folder dir;
  dir.write("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\nch a\nb\r\n/ 1 2 3 4 5 2 6 7 9\r\n");
  dir.write("kuv_temp.txt", "h\r\nscale\n1/100\r\n");
  const auto run = run_headless(dir, "click BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("kuv_temp.pt"),
            "/\t 1 2 3 4 5 7 6 7 1\r\nch a\nb\r\n/\t 1 2 3 4 5 2 6 7 3\r\n\x1a");
  EXPECT_EQ(dir.read("kuv_temp.txt"), "hd\r\nscale\n1/100\r\n\x1a");
}

}  // namespace
}  // namespace penmap::e2e
