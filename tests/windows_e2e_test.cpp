// The real program on Windows where Windows differs from POSIX: code page 932 names and full
// paths on the wide functions whatever the system's code page, the sharing of open files
// with other programs, read-only files, Ctrl+C in the middle of a conversion.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/other_program_testing.h"
#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

namespace fs = std::filesystem;
using platform::OtherProgram;

// Records enough (about 36 MB) that another program has time to act while the record loop
// runs, even on a busy machine.
constexpr int kLongDrawing = 1500000;

// The definition file chosen in the dialog is remembered as its Windows full path in code
// page 932, and its pairs convert the drawing.
TEST(Windows, CodePage932FullPathFromTheDialog) {
  Folder dir;
  dir.write("定義.def", "7 4\r\n");
  dir.write("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  dir.write("kuv_temp.txt", kHeader);
  const auto run = run_headless(dir, "click BUTTON2\nchoose 定義.def\nclick BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string full = dir.full("定義.def");
  ASSERT_EQ(full.find('/'), std::string::npos) << full;
  EXPECT_EQ(full[1], ':') << full;
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(sjis(full), " 1 "));
  EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 4\r\n\x1a");
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeaderConverted);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt",
                                                   "定義.def", kDefName}));
}

// A settings file naming a file that is no code page 932 text: the name is refused (55) at
// its open, as any file that cannot be read: the start shows the default pairs, and the
// conversion stops with 55 before any file changes, the choice kept.
TEST(Windows, DefinitionNameNotInCodePage932StopsTheConversion) {
  Folder dir;
  const std::string cfg = settings("\x81.def", " 1 ");  // a lone lead byte: no character
  dir.write("Penmap.cfg", cfg);
  dir.write("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  dir.write("kuv_temp.txt", kHeader);
  const auto run = run_headless(dir, "click BUTTON1\n");
  expect_error_end(run, 55, "GETBJ [2行]");
  EXPECT_EQ(dir.read("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n");
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
}

// The start opens the settings file for reading and writing: a read-only one is refused.
TEST(Windows, ReadOnlySettingsFileAtStart) {
  Folder dir;
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  dir.write("Penmap.cfg", cfg);
  ASSERT_TRUE(SetFileAttributesW(wide(dir.full("Penmap.cfg")).c_str(), FILE_ATTRIBUTE_READONLY));
  const auto run = run_headless(dir, "click BUTTON1\n");
  SetFileAttributesW(wide(dir.full("Penmap.cfg")).c_str(), FILE_ATTRIBUTE_NORMAL);
  expect_error_end(run, 75, "MAIN [3行]");
  expect_help_holds(
      run, {"ファイル: Penmap.cfg", "「プロパティ」", "「読み取り専用」が付いていれば外します"});
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
  EXPECT_EQ(dir.read(kDefName), default_definition());
}

// Another program writes the settings file: the tool's writer is refused.
TEST(Windows, SettingsFileAnotherProgramWritesAtStart) {
  Folder dir;
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  dir.write("Penmap.cfg", cfg);
  const OtherProgram writer(wide(dir.full("Penmap.cfg")), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_EQ(writer.error(), 0u);
  const auto run = run_headless(dir, "click BUTTON1\n");
  expect_error_end(run, 75, "MAIN [3行]");
  expect_help_holds(run, {"ほかのプログラムに使われているか", "Penmap.cfg を開いているプログラム"});
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
}

// A working copy that a killed run left is never deleted: the run stops with 64 at its step
// before it opens or changes a file, also where the system is Windows.
TEST(Windows, LeftOverWorkingCopyStopsTheRun) {
  struct Case {
    const char* copy;
    const char* where;
    bool drawing_converted;  // the header's step comes after the drawing is converted
  } cases[] = {{"kuv_temp.pt1", "MAINFORM [3行]", false}, {"kuv_temp.tmp", "MAINFORM [9行]", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    Folder dir;
    const Drawing d = drawing_of(3);
    dir.write("kuv_temp.pt", d.as_read);
    dir.write("kuv_temp.txt", kHeader);
    dir.write(c.copy, "the whole file as it was\r\n");
    const auto run = run_headless(dir, "click BUTTON1\n");
    expect_error_end(run, 64, c.where);
    EXPECT_EQ(dir.read(c.copy), "the whole file as it was\r\n");
    EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
    EXPECT_EQ(dir.read("kuv_temp.pt"), c.drawing_converted ? d.converted : d.as_read);
  }
}

// While the tool writes the new drawing, other programs cannot write it and can read it.
TEST(Windows, DrawingBeingWrittenIsReadableNotWritable) {
  Folder dir;
  const Drawing drawing = drawing_of(kLongDrawing);
  dir.write("kuv_temp.pt", drawing.as_read);
  dir.write("kuv_temp.txt", kHeader);
  std::atomic<bool> tried{false};
  DWORD writer_error = 0, reader_error = 0;
  RunOptions options;
  options.when = [&] { return record_loop_running(dir, drawing.as_read); };
  options.then = [&](int) {
    const std::wstring path = wide(dir.full("kuv_temp.pt"));
    writer_error = OtherProgram(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).error();
    reader_error = OtherProgram(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).error();
    tried = true;
  };
  const auto run = run_headless(dir, "click BUTTON1\n", options);
  ASSERT_TRUE(tried) << "the run ended before another program could try";
  EXPECT_EQ(writer_error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(reader_error, 0u);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir.read("kuv_temp.pt") == drawing.converted);
}

// Ctrl+C in the record loop ends the program through its end path: the
// drawing is put back, nothing else changes, the exit status is 130.
TEST(Windows, CtrlCInTheRecordLoop) {
  const Drawing drawing = drawing_of(kLongDrawing);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  // On a busy machine the drawing may be converted before Ctrl+C arrives: then the run is
  // tried again; a few tries are enough to catch it in the record loop.
  bool cut_short = false;
  for (int attempt = 0; attempt < 5 && !cut_short; ++attempt) {
    Folder dir;
    put_exchange(dir, drawing.as_read, kHeader, cfg);
    std::atomic<bool> sent{false};
    RunOptions options;
    options.when = [&] { return record_loop_running(dir, drawing.as_read); };
    options.then = [&](int pid) {
      stop_program(pid);
      sent = true;
    };
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
    ASSERT_TRUE(sent) << "the run ended before it could be stopped";
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.events("error").size(), 0u);
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript.back(), end_object(130));
    if (!dir.exists("kuv_temp.pt1") && dir.read("kuv_temp.pt") == drawing.converted) continue;
    cut_short = true;
    EXPECT_TRUE(dir.read("kuv_temp.pt") == drawing.as_read);
    EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
    EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
  EXPECT_TRUE(cut_short) << "every run converted the drawing before Ctrl+C came";
}

}  // namespace
}  // namespace penmap::e2e
