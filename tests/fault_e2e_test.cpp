// Real failures under the real program: a read-only folder, settings and definition files
// that cannot be used, a full disk and SIGTERM in the middle of a conversion. Each checks the
// exit status, the error reported and every file afterwards, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

namespace fs = std::filesystem;

// Sets mode on name in dir ("" for dir itself), dir first given to the user the program runs
// as; tells why the program would still get the access how, or "" when it is denied.
std::string lock_down(const Folder& dir, std::optional<unsigned> user, std::string_view name,
                      fs::perms mode, int how) {
  if (user) {
    if (auto why = hand_over(dir, *user); !why.empty()) return why;
  }
  fs::permissions(name.empty() ? dir.path() : dir.path() + "/" + std::string(name), mode);
  return permissions_problem(dir, name, how, user);
}

// A small drawing and the header in dir; returns the drawing.
std::string put_small_drawing(const Folder& dir) {
  std::string drawing = make_drawing(20).as_read;
  dir.write("kuv_temp.pt", drawing);
  dir.write("kuv_temp.txt", kHeader);
  return drawing;
}

// The default definition file cannot be written: the start ends before it touches anything.
void expect_nothing_written(const Folder& dir, const Run& run, const std::string& drawing) {
  expect_error_end(run, 75, "MAIN [2行]");
  EXPECT_EQ(dir.names(), listing({"kuv_temp.pt", "kuv_temp.txt"}));
  EXPECT_EQ(dir.read("kuv_temp.pt"), drawing);
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
}

TEST(Fault, ReadOnlyFolder) {
  Folder dir;
  const std::string drawing = put_small_drawing(dir);
  const auto user = unprivileged_user();
  if (const auto why = lock_down(dir, user, "", fs::perms(0555), W_OK); !why.empty()) {
    GTEST_SKIP() << "a read-only folder cannot be made: " << why;
  }
  const auto run = run_headless(dir, "click BUTTON1\n", {.as_user = user});
  expect_nothing_written(dir, run, drawing);
  // Told as the folder that takes no file, not as a file to look at that is not there.
  expect_help_holds(run, {"作業フォルダーに新しいファイルを作れません",
                          "標準色太.def はまだありません", "    ls -ld ."});
}

// The program's own files may be writable in a folder that is not: then the conversion
// cannot make its new drawing beside the drawing (access denied: 75), and nothing changes.
TEST(Fault, ReadOnlyFolderWithWritableFiles) {
  Folder dir;
  const std::string drawing = put_small_drawing(dir);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  dir.write("Penmap.cfg", cfg);
  dir.write(kDefName, "1 1\r\n");
  const auto user = unprivileged_user();
  if (const auto why = lock_down(dir, user, "", fs::perms(0555), W_OK); !why.empty()) {
    GTEST_SKIP() << "a read-only folder cannot be made: " << why;
  }
  const auto run = run_headless(dir, "click BUTTON1\n", {.as_user = user});
  expect_error_end(run, 75, "MAINFORM [5行]");
  expect_help_holds(run, {"ファイル: kuv_temp.pt", "書き込めないフォルダー", "chmod u+w",
                          "何も変更していません"});
  EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  expect_exchange_left(dir, drawing, kHeader, cfg);
}

TEST(Fault, ReadOnlyFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a read-only folder needs root";
  Folder dir;
  const std::string drawing = put_small_drawing(dir);
  const Mount read_only(Mount::Kind::kReadOnlyBind, dir.path());
  if (!read_only.problem().empty()) {
    GTEST_SKIP() << "no read-only bind mount: " << read_only.problem();
  }
  const auto run = run_headless(dir, "click BUTTON1\n");
  expect_nothing_written(dir, run, drawing);
}

// The start opens the settings file for reading and writing even when it only reads it.
void expect_settings_refused_at_start(const Folder& dir, const Run& run,
                                      const std::string& drawing) {
  expect_error_end(run, 75, "MAIN [3行]");
  EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  EXPECT_EQ(dir.read(kDefName), default_definition());
  EXPECT_EQ(dir.read("kuv_temp.pt"), drawing);
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
}

TEST(Fault, ReadOnlySettingsFileAtStart) {
  Folder dir;
  const std::string drawing = put_small_drawing(dir);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  dir.write("Penmap.cfg", cfg);
  const auto user = unprivileged_user();
  if (const auto why = lock_down(dir, user, "Penmap.cfg", fs::perms(0444), W_OK); !why.empty()) {
    GTEST_SKIP() << "a read-only settings file cannot be made: " << why;
  }
  const auto run = run_headless(dir, "click BUTTON1\n", {.as_user = user});
  expect_settings_refused_at_start(dir, run, drawing);
  expect_help_holds(run, {"ファイル: Penmap.cfg", "書き込みが許されていません", "chmod u+w"});
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
}

TEST(Fault, SettingsFileIsAFolderAtStart) {
  Folder dir;
  const std::string drawing = put_small_drawing(dir);
  fs::create_directory(dir.path() + "/Penmap.cfg");
  const auto run = run_headless(dir, "click BUTTON1\n");
  expect_settings_refused_at_start(dir, run, drawing);
  EXPECT_TRUE(is_folder(dir, "Penmap.cfg"));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/Penmap.cfg"));
}

// The settings file read at the start cannot be stored at the end (it became a folder, or
// read-only): the drawing and the header stay converted, the settings are not stored, and no
// new file is left beside them.
TEST(Fault, SettingsFileCannotBeStoredAfterTheConversion) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "folder");
    Folder dir;
    const Drawing drawing = make_drawing(100000);
    // In a form other than the run's own, so that the run stores it anew.
    const std::string cfg = settings(sjis(kDefName), "1");
    put_exchange(dir, drawing.as_read, kHeader, cfg);
    const auto user = read_only ? unprivileged_user() : std::nullopt;
    if (user) {
      if (const auto why = hand_over(dir, *user); !why.empty()) {
        GTEST_SKIP() << "the folder cannot be given to another user: " << why;
      }
    }
    std::atomic<bool> changed{false};
    RunOptions options;
    options.as_user = user;
    // Once the record loop runs, the settings file has long been read.
    options.when = [&] { return record_loop_running(dir, drawing.as_read); };
    options.then = [&](int) {
      if (read_only) {
        fs::permissions(dir.path() + "/Penmap.cfg", fs::perms(0444));
      } else {
        fs::remove(dir.path() + "/Penmap.cfg");
        fs::create_directory(dir.path() + "/Penmap.cfg");
      }
      changed = true;
    };
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
    ASSERT_TRUE(changed) << "the run ended before the settings file could be changed";
    if (read_only && !permissions_problem(dir, "Penmap.cfg", W_OK, user).empty()) {
      GTEST_SKIP() << "a read-only settings file cannot be made: "
                   << permissions_problem(dir, "Penmap.cfg", W_OK, user);
    }
    // The settings are stored before the drawing changes: a store that fails leaves both
    // exchange files as they were.
    expect_error_end(run, 75, "MAINFORM [18行]");
    EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), drawing.as_read));
    EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
    EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
    if (read_only) {
      EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
    } else {
      EXPECT_TRUE(is_folder(dir, "Penmap.cfg"));
    }
  }
}

// The settings file names a definition file that cannot be read: the start says so and
// shows the default pairs, but the choice stays. A conversion loads the chosen file again: it
// stops with the open's error before any file changes, and the settings still name the file;
// with the file readable again, the next conversion uses it.
TEST(Fault, UnreadableDefinitionFileNeverChangesTheChoice) {
  struct Case {
    const char* name;
    std::string chosen;  // as Penmap.cfg names it
    // Makes chosen unreadable in dir; returns why it could not, or "".
    std::function<std::string(const Folder&, std::optional<unsigned> user)> make;
    bool as_other_user;  // file modes stop the program only when it does not run as root
    int number;
    bool can_come_back;  // a readable file can be put under the name afterwards
  } cases[] = {
      {"no read permission", "locked.def",
       [](const Folder& dir, std::optional<unsigned> user) {
         dir.write("locked.def", "7 9\r\n");
         return lock_down(dir, user, "locked.def", fs::perms::none, R_OK);
       },
       true, 75, true},
      {"a folder", "locked.def",
       [](const Folder& dir, std::optional<unsigned>) {
         dir.make_folder("locked.def");
         return std::string();
       },
       false, 75, true},
      {"a FIFO", "locked.def",
       [](const Folder& dir, std::optional<unsigned>) {
         return ::mkfifo((dir.path() + "/locked.def").c_str(), 0600) == 0 ? std::string()
                                                                          : "no FIFO";
       },
       false, 75, true},
      {"a device", "/dev/zero",
       [](const Folder&, std::optional<unsigned>) { return std::string(); }, false, 75, false},
      {"deleted", "gone.def", [](const Folder&, std::optional<unsigned>) { return std::string(); },
       false, 63, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const std::string cfg = settings(c.chosen, " 1 ");
    put_exchange(dir, "/ 1 2 3 4 5 7 6 7 0\r\n", kHeader, cfg);
    const auto user = c.as_other_user ? unprivileged_user() : std::nullopt;
    if (const auto why = c.make(dir, user); !why.empty()) {
      std::cout << "skipped (" << c.name << "): " << why << "\n";
      continue;
    }
    const auto start = run_headless(dir, "close\n", {.as_user = user});
    EXPECT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(start.events("error").size(), 0u);
    expect_fallback_shown(start, c.chosen, c.number);
    EXPECT_EQ(start.events("text"),
              (std::vector<std::string>{label_event(c.chosen), unreadable_label_event(c.chosen)}));
    expect_exchange_left(dir, "/ 1 2 3 4 5 7 6 7 0\r\n", kHeader, cfg);

    const auto run = run_headless(dir, "click BUTTON1\n", {.as_user = user});
    expect_fallback_shown(run, c.chosen, c.number);
    expect_error_end(run, c.number, "GETBJ [2行]");
    expect_help_holds(run, {"ファイル: " + c.chosen, "選ばれた定義ファイルと違う組では変換しません",
                            "何も変更していません"});
    expect_exchange_left(dir, "/ 1 2 3 4 5 7 6 7 0\r\n", kHeader, cfg);
    if (!c.can_come_back) continue;

    // The file back: converted with its pair 7 9, and still the choice.
    if (c.as_other_user && user) fs::permissions(dir.path() + "/locked.def", fs::perms(0644));
    if (!c.as_other_user) {
      dir.remove(c.chosen);
      dir.write(c.chosen, "7 9\r\n");
    }
    const auto back = run_headless(dir, "click BUTTON1\n", {.as_user = user});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.events("message").size(), 0u);
    EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 9\r\n\x1a");
    EXPECT_EQ(dir.read("kuv_temp.txt"), kHeaderConverted);
    EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
  }
}

// Fills the file system of dir with a ballast file, then gives back free_bytes.
void fill_up(const Folder& dir, std::size_t free_bytes) {
  const std::string path = dir.path() + "/ballast";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string chunk(64 * 1024, 'b');
  off_t written = 0;
  for (;;) {
    const ssize_t n = ::write(fd, chunk.data(), chunk.size());
    if (n <= 0) {
      ASSERT_EQ(errno, ENOSPC);
      break;
    }
    written += n;
  }
  ASSERT_GT(written, static_cast<off_t>(free_bytes));
  ASSERT_EQ(::ftruncate(fd, written - static_cast<off_t>(free_bytes)), 0);
  ::close(fd);
}

// The disk fills up while a new file is written: the file that was being rewritten stands
// again as it was; what was done before stays done.
TEST(Fault, DiskFull) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  std::string big_header;
  for (int i = 0; i < 8000; ++i) big_header += "header line " + std::to_string(i) + " ....\r\n";
  const Drawing big = make_drawing(5000);   // about 230 kB
  const Drawing small = make_drawing(200);  // about 10 kB
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  struct Case {
    std::string name;
    const Drawing& drawing;
    std::string header;
    std::string where;
    std::string pt_after, txt_after, cfg_after;
    std::string_view done;
  } cases[] = {
      {"in the record loop", big, kHeader, "MAINFORM [6行]", big.as_read, kHeader, cfg,
       "何も変更していません"},
      // The settings were stored before the drawing was converted.
      {"copying the header", small, big_header, "MAINFORM [13行]", small.converted, big_header,
       settings(sjis(kDefName), " 1 "), "kuv_temp.pt は変換済み"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const Mount tmpfs(Mount::Kind::kTmpfs, dir.path(), "size=1m,mode=0700");
    if (!tmpfs.problem().empty()) GTEST_SKIP() << "no tmpfs: " << tmpfs.problem();
    put_exchange(dir, c.drawing.as_read, c.header, cfg);
    // Room for the default definition file and the small files, not for the big one.
    ASSERT_NO_FATAL_FAILURE(fill_up(dir, 96 * 1024));
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
    expect_error_end(run, 67, c.where);
    expect_help_holds(run, {"ディスクがいっぱい", "空きを作って", c.done});
    expect_exchange_left(dir, c.pt_after, c.txt_after, c.cfg_after);
    EXPECT_EQ(dir.names(),
              listing({"Penmap.cfg", "ballast", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
}

TEST(Fault, SigtermInTheRecordLoop) {
  Folder dir;
  const std::string drawing = make_drawing(300000).as_read;  // about 14 MB
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  put_exchange(dir, drawing, kHeader, cfg);
  std::atomic<bool> sent{false};
  RunOptions options;
  options.when = [&] { return record_loop_running(dir, drawing); };
  options.then = [&](int pid) {
    ::kill(pid, SIGTERM);
    sent = true;
  };
  const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
  ASSERT_TRUE(sent) << "the run ended before it could be stopped";
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_EQ(run.events("error").size(), 0u);
  ASSERT_FALSE(run.transcript.empty());
  EXPECT_EQ(run.transcript.back(), end_object(128 + SIGTERM));
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), drawing));
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
  EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
}

// With no thread to spare (a limit on the user's processes), the conversion runs on the
// program's own thread alone and writes the same drawing.
TEST(Fault, NoThreadsToSpare) {
  std::string drawing;
  for (int i = 0; i < 30000; ++i) {
    drawing += "/ " + std::to_string(i) + " 2 3 4 5 " + std::to_string(i % 9) + " 6 7 9\r\n";
  }
  Folder normal, limited;
  for (const Folder* dir : {&normal, &limited}) {
    dir->write("kuv_temp.pt", drawing);
    dir->write("kuv_temp.txt", "h\r\n");
  }
  const auto user = unprivileged_user();
  if (user) {
    if (const auto why = hand_over(limited, *user); !why.empty()) {
      GTEST_SKIP() << "the folder cannot be given to another user: " << why;
    }
  }
  const auto expected = run_headless(normal, "click BUTTON1\n");
  ASSERT_EQ(expected.status, 0) << expected.err;
  const auto run = run_headless(limited, "click BUTTON1\n", {.as_user = user, .max_processes = 1});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(limited.read("kuv_temp.pt"), normal.read("kuv_temp.pt"));
  EXPECT_NE(limited.read("kuv_temp.pt"), drawing + "\x1a");
}

// A working copy's name that is taken before the run (what a killed run of an earlier
// version left, a link planted there) stops the run with 64 before it opens or changes a
// file: nothing in the folder or outside it changes. A link counts as there whatever it
// points to.
TEST(Fault, WorkingCopyNameAlreadyTaken) {
  const Drawing drawing = make_drawing(20);
  const std::string cfg = settings(sjis(kDefName), " 1 ");
  struct Case {
    std::string name;
    std::string copy;    // kuv_temp.pt1 or kuv_temp.tmp
    std::string link;    // "file", "folder", "symlink", "hard link"
    std::string target;  // of a link: in the folder, or "outside/NAME"
  } cases[] = {
      {"left-over drawing copy", "kuv_temp.pt1", "file", ""},
      {"folder", "kuv_temp.pt1", "folder", ""},
      {"symbolic link to the drawing", "kuv_temp.pt1", "symlink", "kuv_temp.pt"},
      {"hard link to the drawing", "kuv_temp.pt1", "hard link", "kuv_temp.pt"},
      {"symbolic link to a file elsewhere", "kuv_temp.pt1", "symlink", "outside/victim"},
      {"dangling symbolic link", "kuv_temp.pt1", "symlink", "outside/not-there"},
      {"left-over header copy", "kuv_temp.tmp", "file", ""},
      {"symbolic link to the header", "kuv_temp.tmp", "symlink", "kuv_temp.txt"},
      {"hard link to the header", "kuv_temp.tmp", "hard link", "kuv_temp.txt"},
      {"header: symbolic link to a file elsewhere", "kuv_temp.tmp", "symlink", "outside/victim"},
      {"header: dangling symbolic link", "kuv_temp.tmp", "symlink", "outside/not-there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir, outside;
    outside.write("victim", "not the program's");
    put_exchange(dir, drawing.as_read, kHeader, cfg);
    dir.write(kDefName, default_definition());
    const std::string copy = dir.path() + "/" + c.copy;
    std::string target = c.target;
    if (target.rfind("outside/", 0) == 0) {
      target = outside.path() + target.substr(std::string("outside").size());
    }
    if (c.link == "file") {
      dir.write(c.copy, "the whole file as it was before a killed run");
    } else if (c.link == "folder") {
      fs::create_directory(copy);
    } else if (c.link == "symlink") {
      fs::create_symlink(target, copy);
    } else {
      fs::create_hard_link(dir.path() + "/" + target, copy);
    }
    const auto expected = snapshot(dir);
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
    expect_error_end(run, 64, "MAINFORM [3行]");
    EXPECT_EQ(snapshot(dir), expected);
    EXPECT_EQ(outside.names(), listing({"victim"}));
    EXPECT_EQ(outside.read("victim"), "not the program's");
  }
}

// A second run, in the other direction, started in the folder while a conversion runs (here
// paused) waits for the folder's run lock, then stops with 64 about that run and changes
// nothing; the first one then converts the whole drawing, and its settings stand.
TEST(Fault, SecondRunInTheSameFolder) {
  Folder dir;
  const Drawing drawing = make_drawing(300000);  // about 14 MB
  dir.write("kuv_temp.pt", drawing.as_read);
  dir.write("kuv_temp.txt", kHeader);
  std::optional<e2e::Run> second;
  RunOptions options;
  options.when = [&] { return record_loop_running(dir, drawing.as_read); };
  options.then = [&](int pid) {
    ::kill(pid, SIGSTOP);
    second = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
    ::kill(pid, SIGCONT);
  };
  const auto first = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
  ASSERT_TRUE(second) << "the first run ended before the second could start";
  expect_error_end(*second, 64, "MAINFORM [3行]");
  EXPECT_NE(second->events("error")[0].find("ほかの Penmap がいま kuv_temp.pt を変換しています"),
            std::string::npos);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.transcript.back(), end_object(0));
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), drawing.converted));
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeaderConverted);
  EXPECT_NE(dir.read("Penmap.cfg").find(" 1 "), std::string::npos);
  EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
}

// Another program shortens the drawing while the record loop reads it: the lost lines are an
// error at the loop, not the end of the drawing, and nothing is reported as done.
TEST(Fault, DrawingShortenedDuringTheRun) {
  Folder dir;
  const Drawing drawing = make_drawing(300000);
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  put_exchange(dir, drawing.as_read, kHeader, cfg);
  const std::size_t half = drawing.as_read.size() / 2;
  bool shortened = false;
  RunOptions options;
  options.when = [&] { return record_loop_running(dir, drawing.as_read); };
  options.then = [&](int) {
    fs::resize_file(dir.path() + "/kuv_temp.pt", half);
    shortened = true;
  };
  const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n", options);
  ASSERT_TRUE(shortened) << "the run ended before the drawing could be shortened";
  expect_error_end(run, 54, "MAINFORM [6行]");
  // The drawing stays as the other program left it; the run's new file goes.
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), drawing.as_read.substr(0, half)));
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
  EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
}

// An exchange file that is there but no disk file (a FIFO would hold a blocking open for
// good, a folder cannot be read) is refused with 75 at the open of its phase.
TEST(Fault, ExchangeFileThatIsNoDiskFile) {
  const Drawing drawing = make_drawing(20);
  struct Case {
    std::string name;
    std::string file;  // kuv_temp.pt or kuv_temp.txt
    bool fifo;         // else a folder
    std::string where;
  } cases[] = {
      {"drawing is a FIFO", "kuv_temp.pt", true, "MAINFORM [4行]"},
      {"drawing is a folder", "kuv_temp.pt", false, "MAINFORM [4行]"},
      {"header is a FIFO", "kuv_temp.txt", true, "MAINFORM [10行]"},
      {"header is a folder", "kuv_temp.txt", false, "MAINFORM [10行]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("kuv_temp.pt", drawing.as_read);
    dir.write("kuv_temp.txt", kHeader);
    const std::string path = dir.path() + "/" + c.file;
    fs::remove(path);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      fs::create_directory(path);
    }
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
    expect_error_end(run, 75, c.where);
    EXPECT_EQ(c.fifo ? fs::is_fifo(path) : fs::is_directory(path), true);
    if (c.file == "kuv_temp.txt") {
      EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), drawing.converted));
    } else {
      EXPECT_EQ(dir.read("kuv_temp.txt"), kHeader);
    }
    EXPECT_EQ(dir.names(), listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
}

// The default definition file is written at every start; when its name is a FIFO the start
// is refused before it touches anything else.
TEST(Fault, DefaultDefinitionFileThatIsAFifo) {
  Folder dir;
  const std::string drawing = put_small_drawing(dir);
  const std::string def = dir.path() + "/" + kDefName;
  ASSERT_EQ(::mkfifo(def.c_str(), 0600), 0);
  const auto run = run_headless(dir, "click BUTTON1\n");
  expect_error_end(run, 75, "MAIN [2行]");
  EXPECT_TRUE(fs::is_fifo(def));
  EXPECT_EQ(dir.names(), listing({"kuv_temp.pt", "kuv_temp.txt", kDefName}));
  EXPECT_EQ(dir.read("kuv_temp.pt"), drawing);
}

}  // namespace
}  // namespace penmap::e2e
