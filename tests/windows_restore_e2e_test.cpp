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
// 75 before anything is renamed or written.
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

// Another program holds the drawing without letting others delete or rename it: the rename
// to the working copy is refused for the sharing (75), not taken for a missing file or a bad
// name, and nothing changes.
TEST(WindowsRestore, DrawingHeldByAnotherProgram) {
  struct Case {
    const char* name;
    DWORD access, share;
  } cases[] = {{"no sharing", GENERIC_READ | GENERIC_WRITE, 0},
               {"read sharing", GENERIC_READ, FILE_SHARE_READ},
               {"read and write sharing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE}};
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
    expect_error_end(run, 75, "MAINFORM [4行]");
    EXPECT_EQ(snapshot(dir), unchanged(before));
  }
}

// Another program (a scanner, a backup client) opens the working copy while the run converts,
// without delete sharing: the copy can be neither deleted nor put back. The new file, whole
// and on disk, stays under its name, the copy is left over, and the run ends with 75.
TEST(WindowsRestore, WorkingCopyHeldWhenItShouldGo) {
  const Drawing big = drawing_of(1500000);  // about 36 MB: time for the other program
  const Drawing small = drawing_of(3);
  const std::string big_header = long_header(1000000);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  struct Case {
    std::string copy;
    const Drawing& drawing;
    const std::string& header;
    std::string where;
  } cases[] = {{"kuv_temp.pt1", big, kHeader, "MAINFORM [8行]"},
               {"kuv_temp.tmp", small, big_header, "MAINFORM [15行]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    Folder dir;
    put_exchange(dir, c.drawing.as_read, c.header, cfg);
    const bool drawing = c.copy == "kuv_temp.pt1";
    std::unique_ptr<OtherProgram> holder;
    std::atomic<bool> held{false};
    RunOptions options;
    options.when = [&] {
      return drawing ? record_loop_running(dir, c.drawing.as_read)
                     : size_of(dir, "kuv_temp.tmp") == c.header.size() &&
                           size_of(dir, "kuv_temp.txt") > 0;
    };
    options.then = [&](int) {
      holder = std::make_unique<OtherProgram>(wide(dir.full(c.copy)), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE);
      held = holder->error() == 0;
    };
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
    holder.reset();
    ASSERT_TRUE(held) << "the run ended before another program could hold the working copy";
    expect_error_end(run, 75, c.where);
    expect_exchange_left(dir, c.drawing.converted,
                         drawing ? c.header : "hd" + c.header.substr(1) + '\x1a', cfg);
    EXPECT_TRUE(same_bytes(dir.read(c.copy), drawing ? c.drawing.as_read : c.header));
    std::vector<std::string> names{"Penmap.cfg", c.copy, "kuv_temp.pt", "kuv_temp.txt", kDefName};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names);
  }
}

// The definition file the settings name is held by another program that lets nobody read
// it: the form starts on the default file and says so; the settings keep the user's file.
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
  EXPECT_EQ(run.events("text"), std::vector<std::string>{label_event(kDefName)});
  EXPECT_EQ(snapshot(dir), unchanged(before));
}

}  // namespace
}  // namespace penmap::e2e
