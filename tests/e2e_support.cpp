#include "tests/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
  const std::string from = setting("PENMAP_EXAMPLES", PENMAP_EXAMPLES_DIR) + "/" + std::string(name);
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
  const std::string exe = setting("PENMAP_HEADLESS", PENMAP_HEADLESS_PATH);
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
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    std::vector<std::string> args{exe};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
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

  std::thread killer;
  if (signal_after_ms > 0) {
    killer = std::thread([pid, signal_after_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(signal_after_ms));
      ::kill(pid, SIGTERM);
    });
  }
  std::string err_text;
  std::thread err_reader([&] { err_text = slurp_fd(err_pipe[0]); });
  const std::string out_text = slurp_fd(out_pipe[0]);
  err_reader.join();
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (killer.joinable()) killer.join();
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);

  Run run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.err = err_text;
  std::istringstream lines(out_text);
  for (std::string line; std::getline(lines, line);) run.transcript.push_back(line);
  return run;
}

std::string sjis(std::string_view utf8) {
  auto bytes = platform::utf8_to_cp932(utf8);
  if (!bytes) throw std::runtime_error("not writable in code page 932: " + std::string(utf8));
  return *bytes;
}

std::string crlf_file(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) {
    out += l;
    out += "\r\n";
  }
  out += '\x1a';
  return out;
}

}  // namespace penmap::e2e
