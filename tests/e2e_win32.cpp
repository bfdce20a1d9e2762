// Starting the program on Windows: CreateProcessW with pipes for its standard streams, in a
// console and a process group of its own so that it can be sent Ctrl+C.
#include "tests/e2e_support.h"

#include <windows.h>

#include <stdexcept>

namespace penmap::e2e {
namespace {

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void reset() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// A pipe whose child end only is inherited.
struct Pipe {
  Handle read, write;
  explicit Pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read.out(), write.out(), &inherit, 0)) throw std::runtime_error("pipe");
    SetHandleInformation((child_reads ? write : read).get(), HANDLE_FLAG_INHERIT, 0);
  }
};

// Appends what the pipe holds now to out; false when it held nothing.
bool take(HANDLE pipe, std::string& out) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
    return false;
  }
  const std::size_t at = out.size();
  out.resize(at + available);
  DWORD n = 0;
  if (!ReadFile(pipe, out.data() + at, available, &n, nullptr)) n = 0;
  out.resize(at + n);
  return n > 0;
}

// One argument of a command line, quoted the way the C run-time reads it back.
std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

ShellRun run_in_shell(const Folder& folder, const std::string& command) {
  // /s: the command line after /c is taken as it is, between its outer quotes.
  std::wstring command_line = L"cmd.exe /d /s /c \"" + wide(command) + L"\"";
  Pipe out(false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out.write.get();
  startup.hStdError = out.write.get();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, wide(folder.path()).c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start cmd.exe: error " + std::to_string(GetLastError()));
  }
  const Handle process(info.hProcess);
  const Handle thread(info.hThread);
  out.write.reset();
  ShellRun run;
  for (;;) {
    const bool ended = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    if (take(out.read.get(), run.output)) continue;
    if (ended) break;
    Sleep(1);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  run.status = static_cast<int>(code);
  return run;
}

Run run_headless(const Folder& folder, std::string_view scenario, const RunOptions& options) {
  if (options.as_user || options.max_processes) {
    throw std::runtime_error("another user and a process limit are POSIX facilities");
  }
  const std::wstring exe = wide(headless_path());
  std::wstring command_line = quoted(exe);
  for (const auto& arg : options.extra_args) command_line += L" " + quoted(wide(arg));

  Pipe in(true), out(false), err(false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read.get();
  startup.hStdOutput = out.write.get();
  startup.hStdError = err.write.get();
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(
          exe.c_str(), command_line.data(), nullptr, nullptr, TRUE,
          CREATE_NEW_PROCESS_GROUP | (options.console ? CREATE_NEW_CONSOLE : DETACHED_PROCESS),
          nullptr, wide(folder.path()).c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start " + headless_path() + ": error " +
                             std::to_string(GetLastError()));
  }
  const Handle process(info.hProcess);
  const Handle thread(info.hThread);
  in.read.reset();
  out.write.reset();
  err.write.reset();

  // The scenario is small: it fits the pipe, and the program reads it whole before it runs.
  DWORD written = 0;
  WriteFile(in.write.get(), scenario.data(), static_cast<DWORD>(scenario.size()), &written,
            nullptr);
  in.write.reset();

  Watcher watcher(options, static_cast<int>(info.dwProcessId));
  // The streams are read until the program has ended and they are empty, not until their
  // end, which a process the program started could put off.
  std::string out_text, err_text;
  for (;;) {
    const bool ended = WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    const bool got_out = take(out.read.get(), out_text);
    const bool got_err = take(err.read.get(), err_text);
    if (got_out || got_err) continue;
    if (ended) break;
    Sleep(1);
  }
  // The process handle is held until the watcher has stopped, so its id stays its own.
  watcher.stop();
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  return finished_run(static_cast<int>(code), out_text, err_text);
}

void stop_program(int pid) {
  // A console event goes to the processes of the sender's console: the tests join the
  // program's for the moment, ignoring Ctrl+C themselves. Wine delivers Ctrl+C to the one
  // process group (Windows itself would need Ctrl+Break for that, which Wine does not send).
  FreeConsole();
  if (!AttachConsole(static_cast<DWORD>(pid))) return;
  SetConsoleCtrlHandler(nullptr, TRUE);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, static_cast<DWORD>(pid));
  FreeConsole();
}

void kill_program(int pid) {
  const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return;
  TerminateProcess(process, kKilledStatus);
  CloseHandle(process);
}

}  // namespace penmap::e2e
