// What a run that cannot finish leaves in the folder, under the real program on POSIX: a
// folder that turns read-only before a replace, the definition file that went away while the
// form was open, files the run did not make. Each checks every file afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

namespace fs = std::filesystem;

// The program of process pid holds file open (seen in /proc).
bool holds_open(int pid, const std::string& file) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_error;
    if (fs::read_symlink(entry.path(), link_error) == file) return true;
  }
  return false;
}

// Waits up to ten seconds until the program holds file open.
bool wait_until_open(int pid, const std::string& file) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (holds_open(pid, file)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// The folder cannot be written once the run has made its new file: the new file can be
// neither moved over its name nor removed. The file under its name stays whole as it was
// (the drawing, or the header with the drawing converted), the run ends with 75 at the
// replace, and the new file left over is what the next run removes.
TEST(Restore, FolderReadOnlyBeforeTheReplace) {
  const Drawing big = make_drawing(300000);  // about 14 MB
  const Drawing small = make_drawing(20);
  const std::string big_header = long_header(1000000);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  struct Case {
    std::string name;
    const Drawing& drawing;
    const std::string& header;
    const char* file;
    std::string where, done;
    std::string pt_after;
  } cases[] = {
      {"drawing", big, kHeader, "kuv_temp.pt", "MAINFORM [8行]", "何も変更していません",
       big.as_read},
      {"header", small, big_header, "kuv_temp.txt", "MAINFORM [15行]", "kuv_temp.pt は変換済み",
       small.converted},
  };
  const auto user = unprivileged_user();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    put_exchange(dir, c.drawing.as_read, c.header, cfg);
    if (user) {
      if (const auto why = hand_over(dir, *user); !why.empty()) GTEST_SKIP() << why;
    }
    fs::permissions(dir.path(), fs::perms(0555));
    const std::string why = permissions_problem(dir, "", W_OK, user);
    fs::permissions(dir.path(), fs::perms(0755));
    if (!why.empty()) GTEST_SKIP() << "a read-only folder cannot be made: " << why;
    const bool drawing = c.name == "drawing";
    std::atomic<bool> locked{false};
    RunOptions options{.as_user = user};
    options.when = [&] {
      if (drawing) return record_loop_running(dir, c.drawing.as_read);
      const std::string made = new_file_of(dir, "kuv_temp.txt");
      return !made.empty() && size_of(dir, made) > 0;
    };
    options.then = [&](int) {
      fs::permissions(dir.path(), fs::perms(0555));
      locked = true;
    };
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
    fs::permissions(dir.path(), fs::perms(0755));
    ASSERT_TRUE(locked) << "the run ended before the folder could be locked";
    expect_error_end(run, 75, c.where);
    expect_help_holds(run, {c.done});
    // The settings, stored before the drawing's replace, went in place.
    expect_exchange_left(dir, c.pt_after, c.header, settings(sjis(kDefName), " 1 "));
    const std::string left = new_file_of(dir, c.file);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(dir.names(),
              listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName, left.c_str()}));

    // The next run, in a writable folder, removes it and converts.
    const auto next = run_headless(dir, "click BUTTON1\n", {.as_user = user});
    EXPECT_EQ(next.status, 0) << next.err;
    expect_exchange_left(dir, c.drawing.converted, "hd" + c.header.substr(1) + '\x1a',
                         settings(sjis(kDefName), " 1 "));
    EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
}

// The definition file the form loaded at its start is moved away or locked before the
// conversion: the run stops with that file's error before any exchange file is touched, and
// the settings keep the user's file.
TEST(Restore, DefinitionFileGoneBeforeTheConversion) {
  // Long enough that the start is still reading it when the test acts.
  std::string def;
  for (int i = 0; i < 200000; ++i) def += "! comment line " + std::to_string(i) + "\r\n";
  def += "7 9\r\n";
  struct Case {
    std::string name;
    bool lock;  // else moved away
    int error;
  } cases[] = {{"moved away", false, 63}, {"no longer readable", true, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto user = c.lock ? unprivileged_user() : std::nullopt;
    // Caught at the start's load, not the conversion's, a few tries are enough.
    bool stopped = false;
    for (int attempt = 0; attempt < 3 && !stopped; ++attempt) {
      Folder dir;
      const std::string drawing = make_drawing(20).as_read;
      const std::string cfg = settings("mine.def", " 1 ");
      put_exchange(dir, drawing, kHeader, cfg);
      dir.write("mine.def", def);
      if (user) {
        if (const auto why = hand_over(dir, *user); !why.empty()) GTEST_SKIP() << why;
      }
      if (c.lock) {
        const std::string path = dir.path() + "/mine.def";
        fs::permissions(path, fs::perms::none);
        const std::string why = permissions_problem(dir, "mine.def", R_OK, user);
        fs::permissions(path, fs::perms(0644));
        if (!why.empty()) GTEST_SKIP() << "an unreadable definition file cannot be made: " << why;
      }
      std::atomic<bool> acted{false};
      RunOptions options{.as_user = user};
      options.when = [] { return true; };
      options.then = [&](int pid) {
        if (!wait_until_open(pid, dir.path() + "/mine.def")) return;
        if (c.lock) {
          fs::permissions(dir.path() + "/mine.def", fs::perms::none);
        } else {
          fs::rename(dir.path() + "/mine.def", dir.path() + "/moved.def");
        }
        acted = true;
      };
      const auto run = run_headless(dir, "click BUTTON1\n", options);
      ASSERT_TRUE(acted) << "the start never opened the definition file";
      if (c.lock) fs::permissions(dir.path() + "/mine.def", fs::perms(0644));
      if (run.status == 0) continue;  // the conversion had opened the file already
      stopped = true;
      expect_error_end(run, c.error, "GETBJ [2行]");
      expect_help_holds(run, {"定義ファイル mine.def を開けません", "違う組では変換しません",
                              "設定ファイル(*.def)変更", "何も変更していません"});
      EXPECT_EQ(run.events("message").size(), 0u);
      const char* def_name = c.lock ? "mine.def" : "moved.def";
      EXPECT_EQ(dir.read(def_name), def);
      expect_exchange_left(dir, drawing, kHeader, cfg);
      EXPECT_EQ(dir.names(),
                listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", def_name, kDefName}));
    }
    EXPECT_TRUE(stopped) << "every conversion opened the definition file before the test acted";
  }
}

// A chosen definition file that cannot be read: the settings keep the choice, a message box
// says why the file could not be read, and the label shows the choice and that it could not
// be read.
TEST(Restore, ChosenDefinitionFileThatCannotBeRead) {
  Folder dir;
  const std::string drawing = make_drawing(20).as_read;
  dir.write("kuv_temp.pt", drawing);
  dir.write("kuv_temp.txt", kHeader);
  dir.write("locked.def", "7 9\r\n");
  const auto user = unprivileged_user();
  if (user) {
    if (const auto why = hand_over(dir, *user); !why.empty()) GTEST_SKIP() << why;
  }
  fs::permissions(dir.path() + "/locked.def", fs::perms::none);
  if (const auto why = permissions_problem(dir, "locked.def", R_OK, user); !why.empty()) {
    GTEST_SKIP() << "an unreadable definition file cannot be made: " << why;
  }
  const auto run =
      run_headless(dir, "select RADIO2\nclick BUTTON2\nchoose locked.def\n", {.as_user = user});
  fs::permissions(dir.path() + "/locked.def", fs::perms(0644));
  EXPECT_EQ(run.status, 0) << run.err;
  expect_fallback_shown(run, dir.full("locked.def"), 75);
  EXPECT_EQ(run.events("text"),
            (std::vector<std::string>{label_event(kDefName), label_event(dir.full("locked.def")),
                                      unreadable_label_event(dir.full("locked.def"))}));
  expect_exchange_left(dir, drawing, kHeader, settings(sjis(dir.full("locked.def")), " 2 "));
  EXPECT_EQ(dir.read("locked.def"), "7 9\r\n");
  EXPECT_EQ(dir.names(),
            listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", "locked.def", kDefName}));
}

// On POSIX a file's own modes do not keep it from being replaced in a writable folder: read-
// only exchange files are converted, and files in another letter case are other files, which
// the run leaves as they are.
TEST(Restore, ReadOnlyExchangeFilesAndTwinsInAnotherCase) {
  Folder dir;
  const Drawing d = make_drawing(20);
  dir.write("kuv_temp.pt", d.as_read);
  dir.write("kuv_temp.txt", kHeader);
  dir.write("KUV_TEMP.PT", "twin drawing\r\n");
  dir.write("KUV_TEMP.TXT", "twin header\r\n");
  for (const char* name : {"kuv_temp.pt", "kuv_temp.txt"}) {
    fs::permissions(dir.path() + "/" + name, fs::perms(0444));
  }
  const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  expect_exchange_left(dir, d.converted, kHeaderConverted, settings(sjis(kDefName), " 1 "));
  EXPECT_EQ(dir.read("KUV_TEMP.PT"), "twin drawing\r\n");
  EXPECT_EQ(dir.read("KUV_TEMP.TXT"), "twin header\r\n");
  EXPECT_EQ(dir.names(), listing({"KUV_TEMP.PT", "KUV_TEMP.TXT", "Penmap.cfg", "kuv_temp.pt",
                                  "kuv_temp.txt", kDefName}));
}

}  // namespace
}  // namespace penmap::e2e
