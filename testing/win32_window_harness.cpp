/*
 * Starts penmap.exe as a process of its own and drives it from outside with window messages, as a
 * user would. The Penmap constructor leaves the prepared answers in a seam folder, names that
 * folder in an environment variable and waits for the form; what the program did is then read back
 * from text.txt and dialogs.txt there. Clicks are paced by a count the program reports through a
 * registered message, and the waits for it give up after kPatience. Beside this stand a run of the
 * headless program that returns the files it leaves, helpers for message boxes of the test's own
 * process, and a reader of screen dumps that counts light and dark pixels.
 */
#include "testing/win32_window_harness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/win32/wide.h"
#include "platform/win32/win32_runtime.h"

namespace penmap::platform::window_test {
namespace {

// The tests see every window in its real pixels, whatever the DPI.
const bool kDpiAware = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

// A path given at build time (a Unix path under Wine, whose drive Z: is the root).
fs::path build_path(const char* path) {
  std::string p = path;
  // "/src/a" becomes "Z:/src/a", and make_preferred turns that into "Z:\src\a". A path that does
  // not begin with a slash keeps its drive.
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  return fs::path(utf8_to_utf16(p)).make_preferred();
}

}  // namespace

fs::path penmap_exe() { return build_path(PENMAP_EXE); }
fs::path examples_folder() { return build_path(PENMAP_EXAMPLES_DIR); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as this text, which tells it from an empty file in a
  // comparison and shows in the failure message.
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Code page 932 bytes of UTF-8 text, and back.
std::string sjis(const std::string& utf8) {
  const std::wstring wide = utf8_to_utf16(utf8);
  // The first call only measures, the second fills. The length is passed explicitly, so no closing
  // NUL is counted; empty text gives n = 0 and an empty result.
  const int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}
std::string utf8_of_sjis(const std::string& bytes) {
  const int n =
      MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return utf16_to_utf8(wide);
}

// Each line gets its own CR LF, the last one too: {"a", "b"} gives 7 bytes, "a\r\nb\r\n" and the
// end byte.
std::string crlf_file(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out + "\x1a";  // 0x1A: the end-of-file byte the written files end with
}

std::string window_text(HWND hwnd) {
  // The extra character is room for the closing NUL. The length asked for may be larger than the
  // text, so the string is then cut to the count really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return utf16_to_utf8(text);
}

std::string class_of(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return utf16_to_utf8(name);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  // Folders inside are passed over, not searched.
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      out[utf16_to_utf8(entry.path().filename().wstring())] = read_file(entry.path());
    }
  }
  return out;
}

// The files of a folder as they were, told apart by name and size and first difference:
// big files are never printed whole (a failure message would diff them line by line).
::testing::AssertionResult same_contents(const std::map<std::string, std::string>& actual,
                                         const std::map<std::string, std::string>& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      failure << name << " is gone; ";
    } else if (it->second != bytes) {
      // With both ends given, mismatch stops at the end of the shorter one: "abc" against "abcd"
      // differs first at byte 3.
      const auto at =
          std::mismatch(it->second.begin(), it->second.end(), bytes.begin(), bytes.end()).first -
          it->second.begin();
      failure << name << ": " << it->second.size() << " bytes instead of " << bytes.size()
              << ", first difference at byte " << at << "; ";
    }
  }
  // The first loop goes by the expected names only, so files that were added need this second one.
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) failure << name << " is new (" << bytes.size() << " bytes); ";
  }
  return failure;
}

// Gives position and size: left 10, top 20, right 110, bottom 70 reads "10,20 100x50".
std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

void Folder::copy_example(const char* name) const {
  // copy_file throws when the folder already has a file of that name.
  fs::copy_file(examples_folder() / name, path() / name);
}

// The dialogs the test seam in folder has met so far, each as its fields.
std::vector<std::vector<std::string>> seam_dialogs(const fs::path& folder) {
  std::vector<std::vector<std::string>> out;
  if (!fs::exists(folder / L"dialogs.txt")) return out;
  std::istringstream text(read_file(folder / L"dialogs.txt"));
  for (std::string line; std::getline(text, line);) {
    // Starts with one empty field, so that a line with n tabs gives n + 1 fields, empty ones
    // included.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\t') {
        fields.emplace_back();
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        const char c = line[++i];
        fields.back() += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
      } else {
        fields.back() += line[i];
      }
    }
    out.push_back(fields);
  }
  return out;
}

Penmap::Penmap(const Folder& folder, Start start) {
  std::string text;
  for (const std::string& a : start.answers) text += a + "\n";
  // The answers are written before the process starts, so they are there whenever it looks for
  // them.
  write_file(seam_.path() / L"answers.txt", text);
  // The child inherits this process's environment, so the variable is set just around
  // CreateProcessW and taken away again below; otherwise later children would get it too. A null
  // value removes it, which is how a start without the seam is made.
  SetEnvironmentVariableW(L"PENMAP_TEST_SEAM", start.seam ? seam_.path().c_str() : nullptr);
  // CreateProcessW may write into the command line, so it is kept in a string of its own and
  // passed by data().
  std::wstring command = L"\"" + penmap_exe().wstring() + L"\"";
  if (!start.arguments.empty()) command += L" " + start.arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (start.show >= 0) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(start.show);
  }
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      folder.path().c_str(), &si, &process_);
  SetEnvironmentVariableW(L"PENMAP_TEST_SEAM", nullptr);
  if (!started) {
    ADD_FAILURE() << "penmap.exe did not start: " << GetLastError();
    return;
  }
  const auto until = std::chrono::steady_clock::now() + kPatience;
  // Also stops when the program ends early. form_ is then still null, as it is when the time runs
  // out.
  while (form_ == nullptr && std::chrono::steady_clock::now() < until && running()) {
    EnumWindows(
        [](HWND hwnd, LPARAM self) -> BOOL {
          auto* me = reinterpret_cast<Penmap*>(self);
          DWORD pid = 0;
          GetWindowThreadProcessId(hwnd, &pid);
          // TRUE goes on to the next window, FALSE ends the enumeration. The process id is
          // compared as well, since another running penmap has windows of the same class.
          if (pid != me->process_.dwProcessId || class_of(hwnd) != "PenmapForm") return TRUE;
          me->form_ = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(this));
    if (form_ == nullptr) std::this_thread::sleep_for(10ms);
  }
}

Penmap::~Penmap() {
  if (process_.hProcess == nullptr) return;
  if (running()) {
    TerminateProcess(process_.hProcess, 99);
    // TerminateProcess only begins the end; the wait lets the process be gone before the members,
    // the seam folder among them, are destroyed.
    WaitForSingleObject(process_.hProcess, 10000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool Penmap::running() const {
  // A wait of zero only asks: a timeout means that the process has not ended.
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND Penmap::control(int index) const { return GetDlgItem(form_, kFirstControlId + index); }

unsigned Penmap::wait_idle(unsigned n) const {
  // Registering the same string gives the same message number in both processes.
  static const UINT message = RegisterWindowMessageW(kWaitCountMessage);
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until && running()) {
    DWORD_PTR count = 0;
    // The timeout of one second keeps a busy program from holding the test past its deadline; an
    // unanswered message is simply sent again. The reply is the program's count, and a count above
    // n will do as well.
    if (SendMessageTimeoutW(form_, message, 0, 0, SMTO_NORMAL, 1000, &count) && count >= n) {
      return static_cast<unsigned>(count);
    }
    std::this_thread::sleep_for(5ms);
  }
  ADD_FAILURE() << "penmap.exe did not come to wait for the user";
  return 0;
}

void Penmap::click(int index) const {
  // The count is taken before the click, and the click is done when it has risen: from 4, the call
  // returns at 5 or more. SendMessageW returns only when the click has been handled, so a button
  // that opens a modal dialog needs click_into_dialog.
  const unsigned n = wait_idle();
  SendMessageW(control(index), BM_CLICK, 0, 0);
  wait_idle(n + 1);
}

bool Penmap::checked(int index) const {
  return SendMessageW(control(index), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::optional<DWORD> Penmap::exit_status() const {
  // nullopt means that the process never started or was still running when the time was up.
  // Dividing by 1ms gives the plain number of milliseconds.
  if (process_.hProcess == nullptr ||
      WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kPatience / 1ms)) !=
          WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

std::optional<DWORD> Penmap::close() const {
  // Posted, so this call does not hang in the form's handler; if the program does not end in time,
  // the result is nullopt.
  PostMessageW(form_, WM_CLOSE, 0, 0);
  return exit_status();
}

std::string Penmap::row(int r) const {
  std::istringstream text(read_file(seam_.path() / L"text.txt"));
  std::string line;
  // Rows count from 0, so row 2 takes three reads. Splitting and trimming are done on the code
  // page 932 bytes before conversion, which is sound because line feed, carriage return and space
  // are never the second byte of a character there.
  for (int i = 0; i <= r && std::getline(text, line); ++i) {
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return utf8_of_sjis(line);
}

HWND Penmap::click_into_dialog(int index, unsigned* waits) const {
  *waits = wait_idle();
  // Posted rather than sent, as a sent click would not return until the dialog closed. *waits
  // keeps the count from before the click, for a later wait_idle.
  PostMessageW(control(index), BM_CLICK, 0, 0);
  return owned_dialog();
}

HWND Penmap::owned_dialog() const { return dialog_owned_by(form_); }

HWND Penmap::dialog_owned_by(HWND owner) const {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until && running()) {
    struct Search {
      HWND owner, found;
    } search{owner, nullptr};
    // The callback cannot capture, so owner and result travel through the LPARAM. "#32770" is the
    // system's window class for dialogs, message boxes included.
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          if (GetWindow(hwnd, GW_OWNER) != s->owner || class_of(hwnd) != "#32770") return TRUE;
          s->found = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    // A dialog exists before it is shown; a hidden one is looked up afresh on the next round. When
    // time runs out the result is nullptr, and no failure is recorded here.
    if (search.found != nullptr && IsWindowVisible(search.found)) return search.found;
    std::this_thread::sleep_for(10ms);
  }
  return nullptr;
}

RECT Penmap::client_rect() const {
  RECT r{};
  GetClientRect(form_, &r);
  return r;
}

RECT Penmap::control_rect(int index) const {
  RECT r{};
  GetWindowRect(control(index), &r);
  // From screen coordinates (the null window) to those of the form's client area; the RECT is
  // handed over as its two corner points.
  MapWindowPoints(nullptr, form_, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::pair<int, int> Penmap::text_cell(bool glyphs) const {
  static const UINT message = RegisterWindowMessageW(kTextCellMessage);
  const LRESULT cell = SendMessageW(form_, message, glyphs ? 1 : 0, 0);
  // One number carries both sizes: 0x00100008 gives {8, 16}.
  return {LOWORD(cell), HIWORD(cell)};
}

std::map<std::string, std::string> headless_result(const std::string& scenario) {
  Folder other;
  other.copy_example("kuv_temp.pt");
  other.copy_example("kuv_temp.txt");
  // The scenario has a folder of its own so that it does not appear among the files returned.
  Folder scenario_folder;
  write_file(scenario_folder / L"scenario.txt", scenario);
  std::wstring command = L"\"" + build_path(PENMAP_HEADLESS_EXE).wstring() + L"\" \"" +
                         (scenario_folder / L"scenario.txt").wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      other.path().c_str(), &si, &pi)) {
    ADD_FAILURE() << "penmap-headless.exe did not start";
    return {};
  }
  WaitForSingleObject(pi.hProcess, static_cast<DWORD>(kPatience / 1ms));
  // Starts as a failure in case the code cannot be read. A process still running reports
  // STILL_ACTIVE, which is not 0 either, so a run that overstays fails the check below.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  return contents(other.path());
}

// For a box shown by another thread of the test, since the one that shows it is blocked until it
// closes. A null owner accepts a box of whatever owner.
HWND message_box_of_this_process(const std::wstring& caption, HWND owner) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until) {
    struct Search {
      const std::wstring& caption;
      HWND owner, found;
    } search{caption, owner, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          GetWindowThreadProcessId(hwnd, &pid);
          wchar_t text[256] = {};
          GetWindowTextW(hwnd, text, 256);
          if (pid != GetCurrentProcessId() || class_of(hwnd) != "#32770" || text != s->caption ||
              !IsWindowVisible(hwnd) ||
              (s->owner != nullptr && GetWindow(hwnd, GW_OWNER) != s->owner)) {
            return TRUE;
          }
          s->found = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(10ms);
  }
  return nullptr;
}

std::string message_text(HWND box) {
  std::string longest;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    // The box's icon is a Static too, so the one with the longest text is taken for the message.
    if (class_of(child) != "Static") continue;
    const std::string text = window_text(child);
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

void press(HWND box, int button) {
  // The same command the button itself would send, with its id, BN_CLICKED and its handle. Being
  // posted, it returns before the box has closed.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

std::optional<Screen> Screen::take() {
  const char* file = std::getenv("PENMAP_SCREEN_XWD");
  if (file == nullptr) return std::nullopt;
  Screen s;
  s.data_ = read_file(build_path(file));
  // The fixed part of an XWD header is 25 fields of 4 bytes; this check must come before field()
  // reads them.
  if (s.data_.size() < 100) return std::nullopt;
  s.header_size_ = s.field(0);
  s.width_ = s.field(4);
  s.height_ = s.field(5);
  s.little_ = s.field(7) == 0;
  s.bits_ = s.field(11);
  s.bytes_per_line_ = s.field(12);
  for (int i = 0; i < 3; ++i) s.masks_[i] = s.field(14 + i);
  // The pixels follow the header and a colour table of 12 bytes an entry: a header of 104 bytes
  // and 256 colours put them at 3176.
  s.start_ = s.header_size_ + 12 * s.field(19);
  // Counted in 64 bits, since a product wrapped to 32 bits could pass for a short file. pixel()
  // reads 4 bytes a pixel, hence the demand for 32 bits.
  if (s.bits_ != 32 || s.start_ + std::uint64_t{s.bytes_per_line_} * s.height_ > s.data_.size()) {
    return std::nullopt;
  }
  return s;
}

std::pair<int, int> Screen::white_and_dark(const RECT& r) const {
  int white = 0, dark = 0;
  // The rectangle is in screen pixels and is clipped to the dump. Every second pixel of every
  // second row is looked at, so 100x50 gives 1250 samples, not 5000.
  for (LONG y = std::max(0L, r.top); y < std::min<LONG>(height_, r.bottom); y += 2) {
    for (LONG x = std::max(0L, r.left); x < std::min<LONG>(width_, r.right); x += 2) {
      const std::uint32_t p = pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      unsigned lo = 255, hi = 0;
      for (std::uint32_t mask : masks_) {
        const unsigned shift = static_cast<unsigned>(__builtin_ctz(mask));
        // Scales a channel to 0..255 whatever its width: under a mask of 5 bits, 31 becomes 255.
        const unsigned v = ((p & mask) >> shift) * 255 / (mask >> shift);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // White needs all three channels high and dark all three low, so pure red, with lo 0 and hi
      // 255, counts as neither.
      white += lo >= 240;
      dark += hi <= 64;
    }
  }
  return {white, dark};
}

// Header fields have their high byte first, whatever the order of the pixels: 00 00 04 00 is 1024.
std::uint32_t Screen::field(int i) const {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k)
    v = v << 8 | static_cast<unsigned char>(data_[static_cast<std::size_t>(4 * i + k)]);
  return v;
}

std::uint32_t Screen::pixel(std::uint32_t x, std::uint32_t y) const {
  const std::size_t at = start_ + std::size_t{y} * bytes_per_line_ + 4 * std::size_t{x};
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    // Puts the high byte first in either order: the bytes 10 20 30 00 give 0x00302010 when little_
    // is set and 0x10203000 when not.
    const auto b =
        static_cast<unsigned char>(data_[at + static_cast<std::size_t>(little_ ? 3 - k : k)]);
    v = v << 8 | b;
  }
  return v;
}

void ScreenDpi::set(DWORD dpi) {
  // Written to the user's registry, not to this process, so the value stays after the call until
  // it is written again.
  const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels",
                                         REG_DWORD, &dpi, sizeof dpi);
  EXPECT_EQ(status, ERROR_SUCCESS);
}

}  // namespace penmap::platform::window_test
