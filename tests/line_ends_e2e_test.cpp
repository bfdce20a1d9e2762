// Line ends that would lose or skip data, end to end: the run stops before anything is
// renamed or written, and every file keeps every byte; a stray line feed inside a line of a
// CR LF file converts as any other line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The first command of a Help as the transcript writes it: the first line after four blanks,
// its JSON escapes undone.
std::string first_command(const std::string& help_json) {
  const std::string start = "\\r\\n    ";
  const std::size_t at = help_json.find(start);
  if (at == std::string::npos) return {};
  const std::size_t end = help_json.find("\\r\\n", at + start.size());
  const std::string json = help_json.substr(at + start.size(), end - at - start.size());
  std::string command;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size()) ++i;
    command += json[i];
  }
  return command;
}

// A lone LF that joins records in a CR LF drawing, and a header whose first line holds one:
// the header is refused before anything is written, the drawing (once its header is whole)
// at its line by the record loop, nothing changed; the first command of either Help, pasted
// into the shell, mends both files so that the next conversion converts every record.
TEST(LineEnds, TheHelpsFirstCommandMendsWhatTheRunRefuses) {
  const std::string pt = "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 7 6 7 9\n/ 1 2 3 4 5 2 6 7 9\r\n";
  const std::string txt = "h\nscale 1/100\r\n";
  {
    Folder whole_header;
    whole_header.write("kuv_temp.pt", pt);
    whole_header.write("kuv_temp.txt", "h\r\n");
    const auto refused = run_headless(whole_header, "click BUTTON1\n");
    expect_error_end(refused, 62, "MAINFORM [6行]");
    expect_help_holds(refused, {"ファイル: kuv_temp.pt（2 行目）", "CR の付かない LF",
                                "1. 図面プログラムから書き出し直して", "--mend-line-ends"});
    expect_exchange_left(whole_header, pt, "h\r\n", settings(sjis(kDefName), " 1 "));
  }
  Folder dir;
  dir.write("kuv_temp.pt", pt);
  dir.write("kuv_temp.txt", txt);
  const auto refused = run_headless(dir, "click BUTTON1\n");
  expect_error_end(refused, 62, "MAINFORM [3行]");
  expect_help_holds(refused, {"ファイル: kuv_temp.txt", "1. 図面プログラムから書き出し直して"});
  expect_exchange_left(dir, pt, txt, settings(sjis(kDefName), " 1 "));
  const std::string command = first_command(help_of(refused));
  ASSERT_TRUE(command.find("penmap-check\" --mend-line-ends") != std::string::npos ||
              command.find("penmap-check.exe\" --mend-line-ends") != std::string::npos)
      << command;
  for (int time = 0; time < 2; ++time) {  // the second changes nothing
    SCOPED_TRACE(time);
    const ShellRun mended = run_in_shell(dir, command);
    EXPECT_EQ(mended.status, 0) << mended.output;
    EXPECT_EQ(dir.read("kuv_temp.pt"),
              "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 2 6 7 9\r\n");
    EXPECT_EQ(dir.read("kuv_temp.txt"), "h\r\nscale 1/100\r\n");
  }
  const auto converted = run_headless(dir, "click BUTTON1\n");
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(dir.read("kuv_temp.pt"),
            "/\t 1 2 3 4 5 7 6 7 1\r\n/\t 1 2 3 4 5 7 6 7 1\r\n/\t 1 2 3 4 5 2 6 7 3\r\n\x1a");
  EXPECT_EQ(dir.read("kuv_temp.txt"), "hd\r\nscale 1/100\r\n\x1a");
}

}  // namespace
}  // namespace penmap::e2e
