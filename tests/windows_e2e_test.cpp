// The real program on Windows where Windows differs from POSIX: code page 932 names and full
// paths on the wide functions whatever the system's code page, the sharing of open files
// with other programs, read-only files, Ctrl+C in the middle of a conversion.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_service.h"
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

// What stands in the folder before the run, also where the system is Windows: a working
// copy of an earlier version, or another run that holds the folder's run lock, stops the run
// with 64 before it changes anything. A dead run's new file goes; one that another program
// holds (a scanner, an indexer, a backup), whatever it shares, is no live run's: it is left
// where it cannot go, and the run converts. A folder of such a name and a file of another
// name are never removed.
TEST(Windows, WhatStandsInTheFolderBeforeTheRun) {
  constexpr DWORD kNotHeld = ~DWORD{0};
  const std::string made = "kuv_temp.pt.penmap-0123456789abcdef.new";
  struct Case {
    const char* what;
    std::string name;
    const char* kind;        // "file", "folder", "run" (the run lock held, and the file)
    DWORD share = kNotHeld;  // the file held by another program, sharing this
    int status;
    bool left;  // the file is there after the run
  } cases[] = {
      {"the drawing's working copy", "kuv_temp.pt1", "file", kNotHeld, 64, true},
      {"the header's working copy", "kuv_temp.tmp", "file", kNotHeld, 64, true},
      {"another run, and its new file", made, "run", FILE_SHARE_READ, 64, true},
      {"a dead run's new file held, sharing nothing", made, "file", 0, 0, true},
      {"a dead run's new file held, sharing reading", made, "file", FILE_SHARE_READ, 0, true},
      {"a dead run's new file held, sharing reading and writing", made, "file",
       FILE_SHARE_READ | FILE_SHARE_WRITE, 0, true},
      {"a dead run's new file held, sharing all", made, "file",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, false},
      {"a dead run's new file", "kuv_temp.txt.penmap-0123456789abcdef.new", "file", kNotHeld, 0,
       false},
      {"a folder of a new file's name", made, "folder", kNotHeld, 0, true},
      {"a user's file of a name like it", "Penmap.cfg.new", "file", kNotHeld, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder dir;
    const Drawing d = drawing_of(3);
    dir.write("kuv_temp.pt", d.as_read);
    dir.write("kuv_temp.txt", kHeader);
    if (std::string(c.kind) == "folder") {
      dir.make_folder(c.name);
    } else {
      dir.write(c.name, "not the run's\r\n");
    }
    // Before the holder: a file held without sharing cannot be read.
    auto expected = snapshot(dir);
    std::unique_ptr<OtherProgram> holder;
    if (c.share != kNotHeld) {
      holder = std::make_unique<OtherProgram>(wide(dir.full(c.name)), GENERIC_WRITE, c.share);
      ASSERT_EQ(holder->error(), 0u);
    }
    const auto files = platform::make_system_file_service();
    std::unique_ptr<platform::FolderLock> other_run;
    if (std::string(c.kind) == "run") {
      other_run = files->lock_folder_of(dir.full("kuv_temp.pt"));
      ASSERT_TRUE(other_run && other_run->holds());
    }
    const auto run = run_headless(dir, "click BUTTON1\n");
    holder.reset();
    other_run.reset();
    expected[kDefName] = default_definition();
    if (!c.left) expected.erase(c.name);
    if (c.status == 64) {
      expect_error_end(run, 64, "MAINFORM [3行]");
      expected.erase("Penmap.cfg");
      auto now = snapshot(dir);
      now.erase("Penmap.cfg");  // the start creates it
      EXPECT_EQ(now, expected);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    expected["kuv_temp.pt"] = d.converted;
    expected["kuv_temp.txt"] = kHeaderConverted;
    expected["Penmap.cfg"] = settings(sjis(kDefName), " 1 ");
    EXPECT_EQ(snapshot(dir), expected);
    // A later start removes it, once it can.
    if (c.left && c.share != kNotHeld) {
      EXPECT_EQ(run_headless(dir, "click BUTTON1\n").status, 0);
      EXPECT_FALSE(snapshot(dir).contains(c.name));
    }
  }
}

// While the tool writes its new drawing, other programs cannot write it and can read it.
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
    const std::wstring path = wide(dir.full(new_file_of(dir, "kuv_temp.pt")));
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

// Ctrl+C in the record loop ends the program through its end path: the drawing stands as
// it was, the run's new file goes, nothing else changes, the exit status is 130.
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
    if (dir.read("kuv_temp.pt") == drawing.converted) continue;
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
