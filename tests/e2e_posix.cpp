// Starting the program on POSIX (fork and exec), and the POSIX facilities of the tests:
// another user, a limit on processes, mounts.
#include "tests/e2e_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace penmap::e2e {
namespace {

std::string slurp_fd(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return out;
}

// In a child after fork: gives up root for user and the group of the same number, for good.
bool become(unsigned user) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(static_cast<gid_t>(user)) == 0 &&
         ::setuid(static_cast<uid_t>(user)) == 0;
}

// A copy of the program in a folder every user can enter, for the life of the test process:
// the build folder may lie where only its owner can go (a clone under /root, mode 700).
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& program) {
    std::string folder = (std::filesystem::temp_directory_path() / "penmap-exe.XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = folder;
    path_ = folder + "/" + std::filesystem::path(program).filename().string();
    using std::filesystem::perms;
    std::filesystem::copy_file(program, path_);
    std::filesystem::permissions(path_, perms(0755));
    std::filesystem::permissions(folder_, perms(0755));
  }
  ~ProgramCopy() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// The program to start as user: the built one for the test's own user, else a copy that
// user can reach.
std::string program_for(std::optional<unsigned> user) {
  if (!user) return headless_path();
  static const ProgramCopy copy(headless_path());
  return copy.path();
}

}  // namespace

void stop_program(int pid) { ::kill(pid, SIGTERM); }

void kill_program(int pid) { ::kill(pid, SIGKILL); }

ShellRun run_in_shell(const Folder& folder, const std::string& command) {
  int out_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC)) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(out_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ShellRun run;
  run.output = slurp_fd(out_pipe[0]);
  ::close(out_pipe[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

Run run_headless(const Folder& folder, std::string_view scenario, const RunOptions& options) {
  const std::string exe = program_for(options.as_user);
  // Each end is closed at exec: a program another thread starts meanwhile never holds this
  // one's input open, which would keep it waiting for the end of its scenario.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      ::close(fd);
    }
    if (options.as_user && !become(*options.as_user)) ::_exit(125);
    if (options.max_processes) {
      const rlimit limit{*options.max_processes, *options.max_processes};
      if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(125);
      // A sanitizer build checks for leaks at the end on a thread of its own, which the
      // limit refuses.
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string options_text = std::string(asan != nullptr ? asan : "") +
                                       (asan != nullptr ? ":" : "") + "detect_leaks=0";
      ::setenv("ASAN_OPTIONS", options_text.c_str(), 1);
    }
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    std::vector<std::string> args{exe};
    args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The scenario is small: it fits the pipe, and the program reads it whole before it runs.
  // A program that ends without reading it (--version) closes the pipe first: the write then
  // fails, and must not end the test with SIGPIPE.
  static const bool no_sigpipe = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)no_sigpipe;
  std::string s(scenario);
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(in_pipe[1], s.data() + off, s.size() - off);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  ::close(in_pipe[1]);

  // The program is reaped only after the watcher has stopped, so its pid stays its own.
  Watcher watcher(options, pid);
  std::string err_text;
  std::thread err_reader([&] { err_text = slurp_fd(err_pipe[0]); });
  const std::string out_text = slurp_fd(out_pipe[0]);
  err_reader.join();
  watcher.stop();
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  return finished_run(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus), out_text,
                      err_text);
}

std::optional<unsigned> unprivileged_user() {
  if (::geteuid() != 0) return std::nullopt;
  return 65534;  // nobody
}

std::string hand_over(const Folder& folder, unsigned user) {
  const auto id = static_cast<uid_t>(user);
  const auto group = static_cast<gid_t>(user);
  std::vector<std::string> paths{folder.path()};
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path())) {
    paths.push_back(e.path().string());
  }
  for (const auto& path : paths) {
    if (::lchown(path.c_str(), id, group) != 0) {
      return "cannot give the folder to user " + std::to_string(user) + ": " + std::strerror(errno);
    }
  }
  return "";
}

std::string permissions_problem(const Folder& folder, std::string_view name, int how,
                                std::optional<unsigned> user) {
  const std::string exe = program_for(user);
  const std::string target = name.empty() ? folder.path() : folder.path() + "/" + std::string(name);
  // The check runs in a child, which may give up root for good.
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    if (user && !become(*user)) ::_exit(1);
    if (::access(exe.c_str(), X_OK) != 0) ::_exit(2);
    if (::access(folder.path().c_str(), X_OK) != 0) ::_exit(3);
    ::_exit(::access(target.c_str(), how) == 0 ? 4 : 0);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  const std::string who = user ? "user " + std::to_string(*user) : "this user";
  switch (WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1) {
    case 0:
      return "";
    case 1:
      return "cannot switch to " + who;
    case 2:
      return exe + " is not executable by " + who;
    case 3:
      return "the test folder cannot be entered by " + who;
    case 4:
      return "file modes do not stop " + who + " (a capability overrides them)";
    default:
      return "the permission check did not finish";
  }
}

Mount::Mount(Kind kind, const std::string& path, const std::string& options) : path_(path) {
  int rc = 0;
  if (kind == Kind::kTmpfs) {
    rc = ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str());
  } else {
    rc = ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr);
    if (rc == 0) {
      mounted_ = true;
      rc = ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    }
  }
  if (rc != 0) {
    problem_ = std::string("mount failed: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

Mount::~Mount() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

}  // namespace penmap::e2e
