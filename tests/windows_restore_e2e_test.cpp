// What a run that cannot finish leaves in the folder on Windows, where other programs hold
// files with a sharing of their choice and the read-only mark keeps a file from being deleted
// or replaced. The other program is this test process; each test checks every file of the
// folder before and after the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/other_program_testing.h"
#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

namespace fs = std::filesystem;
using platform::OtherProgram;

// The folder's files after a run that changed none of them: the start writes the default
// definition file, whatever it held.
std::map<std::string, std::string> unchanged(std::map<std::string, std::string> before) {
  before[kDefName] = default_definition();
  return before;
}

// A read-only drawing or header, which Windows neither deletes nor replaces, is refused with
// 75 before anything is written.
TEST(WindowsRestore, ReadOnlyExchangeFileIsRefusedFirst) {
  for (const char* file : {"kuv_temp.pt", "kuv_temp.txt"}) {
    SCOPED_TRACE(file);
    Folder dir;
    put_exchange(dir, drawing_of(3).as_read, kHeader, settings(sjis(kDefName), " 2 "));
    const std::wstring path = wide(dir.full(file));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const auto before = snapshot(dir);
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    expect_error_end(run, 75, "MAINFORM [3行]");
    EXPECT_EQ(snapshot(dir), unchanged(before));
  }
}

// Another program holds the drawing without letting others delete or rename it: without
// read sharing the drawing cannot be read (75 at its open); with it, the drawing cannot be
// replaced (75 at the replace, after the tries of a held file). Either is the sharing, not
// a missing file or a bad name, and nothing changes.
TEST(WindowsRestore, DrawingHeldByAnotherProgram) {
  struct Case {
    const char* name;
    DWORD access, share;
    const char* where;
  } cases[] = {{"no sharing", GENERIC_READ | GENERIC_WRITE, 0, "MAINFORM [4行]"},
               {"read sharing", GENERIC_READ, FILE_SHARE_READ, "MAINFORM [8行]"},
               {"read and write sharing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                "MAINFORM [8行]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    put_exchange(dir, drawing_of(3).as_read, kHeader, settings(sjis(kDefName), " 1 "));
    const auto before = snapshot(dir);
    e2e::Run run;
    {
      const OtherProgram holder(wide(dir.full("kuv_temp.pt")), c.access, c.share);
      ASSERT_EQ(holder.error(), 0u);
      run = run_headless(dir, "click BUTTON1\n");
    }
    expect_error_end(run, 75, c.where);
    auto expected = unchanged(before);
    // The settings are stored before the drawing's replace.
    if (std::string(c.where) == "MAINFORM [8行]") expected["Penmap.cfg"] = dir.read("Penmap.cfg");
    EXPECT_EQ(snapshot(dir), expected);
  }
}

// Another program (a scanner, a backup client, an editor) opens a file the run is about to
// replace, with read and write sharing but not delete sharing: Windows refuses the replace
// with ERROR_ACCESS_DENIED. It is tried again like any held file: a holder that lets go in
// time lets the run end with 0; one that holds on stops it with 75, the file left whole as
// it was and the run's new file gone.
TEST(WindowsRestore, FileHeldAtItsReplace) {
  const Drawing big = drawing_of(1500000);  // about 36 MB: time for the other program
  const Drawing small = drawing_of(3);
  const std::string big_header = long_header(1000000);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  const std::string cfg_after = settings(sjis(kDefName), " 1 ");
  const std::string big_header_converted = "hd" + big_header.substr(1) + '\x1a';
  struct Case {
    std::string name;
    std::string file;  // held
    const Drawing& drawing;
    const std::string& header;
    bool let_go;  // within the tries of a held file
    int status;
    std::string where;
  } cases[] = {
      {"the drawing, held on", "kuv_temp.pt", big, kHeader, false, 75, "MAINFORM [8行]"},
      {"the header, held on", "kuv_temp.txt", small, big_header, false, 75, "MAINFORM [15行]"},
      {"the settings, let go", "Penmap.cfg", big, kHeader, true, 0, ""},
      {"the drawing, let go", "kuv_temp.pt", big, kHeader, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    put_exchange(dir, c.drawing.as_read, c.header, cfg);
    std::unique_ptr<OtherProgram> holder;
    std::atomic<bool> held{false};
    std::thread letting_go;
    RunOptions options;
    options.when = [&] {
      if (c.file != "kuv_temp.txt") return record_loop_running(dir, c.drawing.as_read);
      const std::string made = new_file_of(dir, "kuv_temp.txt");
      return !made.empty() && size_of(dir, made) > 0;
    };
    options.then = [&](int) {
      holder = std::make_unique<OtherProgram>(wide(dir.full(c.file)), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE);
      held = holder->error() == 0;
      if (c.let_go) {
        letting_go = std::thread([&] {
          // The run meets the holder right after the settings are written: at the settings
          // file's replace once its new file stands, at the drawing's once they are stored.
          const auto reached = [&] {
            return c.file == "Penmap.cfg" ? !new_file_of(dir, "Penmap.cfg").empty()
                                          : dir.read("Penmap.cfg") == cfg_after;
          };
          for (int i = 0; i < 60000 && !reached(); ++i) Sleep(1);
          Sleep(300);
          holder.reset();
        });
      }
    };
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
    if (letting_go.joinable()) letting_go.join();
    holder.reset();
    ASSERT_TRUE(held) << "the run ended before another program could hold " << c.file;
    if (c.status == 0) {
      EXPECT_EQ(run.status, 0) << run.err;
      expect_exchange_left(dir, c.drawing.converted, "hd" + c.header.substr(1) + '\x1a', cfg_after);
    } else {
      expect_error_end(run, 75, c.where);
      const bool drawing = c.file == "kuv_temp.pt";
      expect_exchange_left(dir, drawing ? c.drawing.as_read : c.drawing.converted, c.header,
                           cfg_after);
    }
    EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
}

// A replaced file keeps the marks a user sets in Explorer: a hidden drawing stays hidden.
// Every file that changed bears the archive mark, as Windows gives a file written in place.
TEST(WindowsRestore, ReplacedFilesKeepTheirMarks) {
  Folder dir;
  const Drawing d = drawing_of(3);
  put_exchange(dir, d.as_read, kHeader, settings(sjis(kDefName), " 2 "));
  const struct {
    const char* file;
    DWORD marks;
  } files[] = {{"kuv_temp.pt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
               {"kuv_temp.txt", FILE_ATTRIBUTE_ARCHIVE},
               {"Penmap.cfg", FILE_ATTRIBUTE_NORMAL}};
  for (const auto& f : files) {
    ASSERT_TRUE(SetFileAttributesW(wide(dir.full(f.file)).c_str(), f.marks));
  }
  const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  expect_exchange_left(dir, d.converted, kHeaderConverted, settings(sjis(kDefName), " 1 "));
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const DWORD marks = GetFileAttributesW(wide(dir.full(f.file)).c_str());
    EXPECT_EQ(marks & FILE_ATTRIBUTE_HIDDEN, f.marks & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(marks & FILE_ATTRIBUTE_ARCHIVE, 0u);
  }
  EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
}

// The definition file the settings name is held by another program that lets nobody read
// it: the form starts on the default file's pairs and says so; TEXT1 names the user's file as
// unreadable, and the settings keep it.
TEST(WindowsRestore, DefinitionFileHeldAtTheStartIsShown) {
  Folder dir;
  dir.write("mine.def", "7 4\r\n");
  put_exchange(dir, drawing_of(3).as_read, kHeader, settings("mine.def", " 1 "));
  const auto before = snapshot(dir);
  e2e::Run run;
  {
    const OtherProgram holder(wide(dir.full("mine.def")), GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_EQ(holder.error(), 0u);
    run = run_headless(dir, "close\n");
  }
  EXPECT_EQ(run.status, 0) << run.err;
  expect_fallback_shown(run, "mine.def", 75);
  EXPECT_EQ(run.events("text"), (std::vector<std::string>{label_event("mine.def"),
                                                          unreadable_label_event("mine.def")}));
  EXPECT_EQ(snapshot(dir), unchanged(before));
}

}  // namespace
}  // namespace penmap::e2e
