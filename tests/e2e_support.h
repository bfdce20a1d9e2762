// Runs the real penmap-headless in a fresh folder and reads back what it left.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/temp_folder.h"

namespace penmap::e2e {

// The build tells where the program and the examples are; the environment variable name
// may say otherwise.
std::string setting(const char* name, const char* built_in);
// The penmap-headless to run (PENMAP_HEADLESS, else the one built).
std::string headless_path();

// A fresh temporary folder, removed with everything in it at the end of the test.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder's full path (UTF-8).
  const std::string& path() const { return path_; }
  // The full path of the file name in the folder, as the program gives it (UTF-8).
  std::string full(std::string_view name) const;
  // name is the file's name as the system shows it (UTF-8).
  void write(std::string_view name, std::string_view bytes) const;
  // Makes a folder name in the folder; removes the file name.
  void make_folder(std::string_view name) const;
  void remove(std::string_view name) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The names in the folder, sorted.
  std::vector<std::string> names() const;
  // Copies a file of examples/ into the folder.
  void copy_example(std::string_view name) const;

 private:
  std::filesystem::path at(std::string_view name) const;

  TempFolder folder_{"penmap-e2e"};
  std::string path_;
};

struct Run {
  int status = -1;                      // exit status, or 128 + signal
  std::vector<std::string> transcript;  // the JSON lines
  std::string err;                      // standard error
  // The transcript lines whose event is name.
  std::vector<std::string> events(std::string_view name) const;
  // The one screen object before the end.
  std::string last_screen() const;
};

// Runs penmap-headless in folder with scenario on standard input. extra_args are passed on.
// signal_after_ms > 0: the program is stopped (stop_program) that long after the start.
Run run_headless(const Folder& folder, std::string_view scenario,
                 const std::vector<std::string>& extra_args = {}, int signal_after_ms = 0);

// How run_headless starts the program, and what it does while the program runs.
// tests/e2e_posix.cpp and tests/e2e_win32.cpp start it, each in its system's way.
struct RunOptions {
  std::vector<std::string> extra_args{};
  // Set (POSIX only): the program runs as this user, in the group of the same number
  // (started from a copy in a folder that user can reach).
  std::optional<unsigned> as_user{};
  // Set (POSIX only): the program may have at most this many processes and threads of its
  // user running.
  std::optional<unsigned> max_processes{};
  // Set: polled about every 200 microseconds while the program runs; the first time it holds,
  // then(pid) is called, to stop the program (stop_program) or to change a file under it.
  std::function<bool()> when{};
  std::function<void(int pid)> then{};
  // Windows only: the program gets a console of its own, so that it can be sent Ctrl+C.
  // A program ended by kill_program leaves its console's process behind under Wine, holding
  // the test's own output open: a run that is killed goes without.
  bool console = true;
};
Run run_headless(const Folder& folder, std::string_view scenario, const RunOptions& options);

// For the two ways of starting the program (tests/e2e_posix.cpp, tests/e2e_win32.cpp): polls
// options.when while the program of process id pid runs and calls options.then once it
// holds. stop() (or the end) waits for the watching thread.
class Watcher {
 public:
  Watcher(const RunOptions& options, int pid);
  ~Watcher() { stop(); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  void stop();

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Runs command (UTF-8) as pasted into the system's shell, with folder as its working folder:
// the Command Prompt on Windows (cmd.exe /d /s /c), a POSIX shell elsewhere (sh -c). Returns
// the exit status and what it wrote to standard output and error.
struct ShellRun {
  int status = -1;
  std::string output;
};
ShellRun run_in_shell(const Folder& folder, const std::string& command);

// The run of a program that ended with status, its standard output and error.
Run finished_run(int status, const std::string& out, const std::string& err);

// Stops the program of process id pid: SIGTERM on POSIX, Ctrl+C in its console on Windows.
void stop_program(int pid);

// The exit status of a program ended by kill_program.
inline constexpr int kKilledStatus = 137;  // 128 + SIGKILL
// Ends the program at once, where no handler of it runs, as the task manager or the end of
// a session does (SIGKILL on POSIX, TerminateProcess on Windows).
void kill_program(int pid);

// The POSIX facilities below are for the tests that need another user or a mount.

// File modes stop a test only when the program does not run as root: the user to run the
// program as (nobody) when the test runs as root, else none (the test's own user).
std::optional<unsigned> unprivileged_user();

// Gives the folder and everything in it to user, so that its file modes apply to that user.
// Returns why that failed, or "".
std::string hand_over(const Folder& folder, unsigned user);

// Why the program, run as user, could not be made to fail on name in folder ("" for the
// folder itself) for the access of how (R_OK, W_OK), or "" when the file modes hold.
std::string permissions_problem(const Folder& folder, std::string_view name, int how,
                                std::optional<unsigned> user);

// A mount on a folder for the test's life, unmounted at the end (root only).
class Mount {
 public:
  enum class Kind { kTmpfs, kReadOnlyBind };
  // options: the tmpfs options ("size=1m"); unused for a bind mount.
  Mount(Kind kind, const std::string& path, const std::string& options = "");
  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  // Why the mount could not be made, or "" when it stands.
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
  bool mounted_ = false;
};

// The 720-byte default definition file the program writes at every start.
std::string default_definition();

// The code page 932 bytes of UTF-8 text, and back (for readable test data).
std::string sjis(std::string_view utf8);

// The default definition file's name, as the system shows it.
inline const char* const kDefName = "標準色太.def";

// Lines joined with CR LF after each.
std::string lines_crlf(std::initializer_list<std::string_view> lines);
// The same and the end-of-file byte: a file the tool writes.
std::string crlf_file(std::initializer_list<std::string_view> lines);
// The settings file the tool writes for a definition file (code page 932) and a mode line.
std::string settings(std::string_view def_file, std::string_view mode);

// text as the transcript writes it inside a JSON string (backslashes and quotes escaped).
std::string json_text(std::string_view text);
// The transcript line of the label TEXT1 showing shown (UTF-8).
std::string label_event(std::string_view shown);
// The same for a chosen definition file that could not be read: its name and the note.
std::string unreadable_label_event(std::string_view chosen);

// The UTF-16 of UTF-8 text (for the Windows calls).
std::wstring wide(const std::string& utf8);

}  // namespace penmap::e2e
