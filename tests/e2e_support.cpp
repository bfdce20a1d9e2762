#include "tests/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cp932.h"

namespace penmap::e2e {
namespace {

// The build tells where the program and the examples are; the environment may say otherwise.
std::string setting(const char* name, const char* built_in) {
  const char* v = std::getenv(name);
  return v && *v ? v : built_in;
}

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
  const std::string built = setting("PENMAP_HEADLESS", PENMAP_HEADLESS_PATH);
  if (!user) return built;
  static const ProgramCopy copy(built);
  return copy.path();
}

}  // namespace

Folder::Folder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "penmap-e2e.XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

Folder::~Folder() {
  std::error_code ec;
  // Make everything writable again, in case a test locked something down.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void Folder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ + "/" + std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

std::string Folder::read(std::string_view name) const {
  std::ifstream in(path_ + "/" + std::string(name), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Folder::exists(std::string_view name) const {
  return std::filesystem::exists(path_ + "/" + std::string(name));
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Folder::copy_example(std::string_view name) const {
  const std::string from =
      setting("PENMAP_EXAMPLES", PENMAP_EXAMPLES_DIR) + "/" + std::string(name);
  std::filesystem::copy_file(from, path_ + "/" + std::string(name),
                             std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> Run::events(std::string_view name) const {
  const std::string head = "{\"event\":\"" + std::string(name) + "\"";
  std::vector<std::string> out;
  for (const auto& line : transcript) {
    if (line.rfind(head, 0) == 0) out.push_back(line);
  }
  return out;
}

std::string Run::last_screen() const {
  const auto screens = events("screen");
  return screens.empty() ? "<no screen>" : screens.back();
}

Run run_headless(const Folder& folder, std::string_view scenario,
                 const std::vector<std::string>& extra_args, int signal_after_ms) {
  RunOptions options;
  options.extra_args = extra_args;
  if (signal_after_ms > 0) {
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(signal_after_ms);
    options.when = [due] { return std::chrono::steady_clock::now() >= due; };
    options.then = [](int pid) { ::kill(pid, SIGTERM); };
  }
  return run_headless(folder, scenario, options);
}

Run run_headless(const Folder& folder, std::string_view scenario, const RunOptions& options) {
  const std::string exe = program_for(options.as_user);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) || ::pipe(out_pipe) || ::pipe(err_pipe)) throw std::runtime_error("pipe");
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
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The scenario is small: it fits the pipe, and the program reads it whole before it runs.
  std::string s(scenario);
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(in_pipe[1], s.data() + off, s.size() - off);
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
  ::close(in_pipe[1]);

  // The program is reaped only after the watcher has stopped, so its pid stays its own.
  std::atomic<bool> done{false};
  std::thread watcher;
  if (options.when && options.then) {
    watcher = std::thread([&] {
      while (!done) {
        if (options.when()) {
          options.then(pid);
          return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  std::string err_text;
  std::thread err_reader([&] { err_text = slurp_fd(err_pipe[0]); });
  const std::string out_text = slurp_fd(out_pipe[0]);
  err_reader.join();
  done = true;
  if (watcher.joinable()) watcher.join();
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);

  Run run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.err = err_text;
  std::istringstream lines(out_text);
  for (std::string line; std::getline(lines, line);) run.transcript.push_back(line);
  return run;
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

std::string default_definition() {
  return crlf_file({
      sjis("!色対応Cad <------> Kurvan(太さ対応)変換"),
      sjis("!  ! の後ろはコメントです"),
      sjis("!   JW-Cad色    Kurvan太さ"),
      sjis("!必要なのは、この下(↓)から"),
      sjis("    7           1       !水"),
      sjis("    3           2       !黒(白バックの時)"),
      sjis("    2           3       !緑"),
      sjis("    1           4       !黄"),
      sjis("    5           5       !紫"),
      sjis("    6           6       !青"),
      sjis("!この上(↑)まで"),
      sjis("!拡張子を def として保存し、実行時指定する"),
      sjis("!次回起動時は、前回の設定ファイルを覚えてます"),
      sjis("!JW(Auto)-CADユーザーは"),
      sjis("!段々太くするつもりで書く人と"),
      sjis("!段々細くするつもりで書く人と"),
      sjis("!他の人が利用できにくいようにごちゃごちゃに書く性悪がいますから"),
      sjis("!おつきあいのある種類分の def ファイルをエディターで書いて保存しておきましょう"),
      sjis("!ファイル名:標準色太.def は、既定値なので、ユーザー設定不可です"),
  });
}

std::string sjis(std::string_view utf8) {
  auto bytes = platform::utf8_to_cp932(utf8);
  if (!bytes) throw std::runtime_error("not writable in code page 932: " + std::string(utf8));
  return *bytes;
}

std::string lines_crlf(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) (out += l) += "\r\n";
  return out;
}

std::string crlf_file(std::initializer_list<std::string_view> lines) {
  return lines_crlf(lines) + '\x1a';
}

std::string settings(std::string_view def_file, std::string_view mode) {
  return crlf_file({def_file, mode});
}

}  // namespace penmap::e2e
