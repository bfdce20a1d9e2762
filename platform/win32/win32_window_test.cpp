// The real penmap.exe as the user meets it: started as a process of its own in a fresh
// folder, its window found and its controls clicked through Windows messages, its dialogs
// answered through the test seam (win32_runtime.h). Runs under Wine on a virtual display
// (penmap_wine_test.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "messages/desktop.h"
#include "messages/help.h"
#include "messages/runtime.h"
#include "platform/file_service.h"
#include "platform/icon.h"
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 30s;

// A path given at build time (a Unix path under Wine, whose drive Z: is the root).
fs::path build_path(const char* path) {
  std::string p = path;
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  return fs::path(utf8_to_utf16(p)).make_preferred();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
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

std::string crlf_file(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out + "\x1a";  // 0x1A: the end-of-file byte the written files end with
}

std::string window_text(HWND hwnd) {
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
      const auto at =
          std::mismatch(it->second.begin(), it->second.end(), bytes.begin(), bytes.end()).first -
          it->second.begin();
      failure << name << ": " << it->second.size() << " bytes instead of " << bytes.size()
              << ", first difference at byte " << at << "; ";
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) failure << name << " is new (" << bytes.size() << " bytes); ";
  }
  return failure;
}

// A fresh folder, removed with everything in it afterwards.
class Folder {
 public:
  Folder() {
    static int serial = 0;
    path_ =
        fs::temp_directory_path() / (L"penmap-window-" + std::to_wstring(GetCurrentProcessId()) +
                                     L"-" + std::to_wstring(++serial));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }
  void copy_example(const char* name) const {
    fs::copy_file(build_path(PENMAP_EXAMPLES_DIR) / name, path_ / name);
  }

 private:
  fs::path path_;
};

// The dialogs the test seam in folder has met so far, each as its fields.
std::vector<std::vector<std::string>> seam_dialogs(const fs::path& folder) {
  std::vector<std::vector<std::string>> out;
  if (!fs::exists(folder / L"dialogs.txt")) return out;
  std::istringstream text(read_file(folder / L"dialogs.txt"));
  for (std::string line; std::getline(text, line);) {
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

// One run of penmap.exe in a folder, with the seam's files in a folder beside it.
class Penmap {
 public:
  // show: the window state to start it in (STARTUPINFO), or -1 for none given; without
  // the seam its dialogs are the real ones.
  explicit Penmap(const Folder& folder, std::vector<std::string> answers = {}, int show = -1,
                  bool seam = true) {
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    write_file(seam_.path() / L"answers.txt", text);
    SetEnvironmentVariableW(L"PENMAP_TEST_SEAM", seam ? seam_.path().c_str() : nullptr);
    std::wstring command = L"\"" + build_path(PENMAP_EXE).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (show >= 0) {
      si.dwFlags = STARTF_USESHOWWINDOW;
      si.wShowWindow = static_cast<WORD>(show);
    }
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, folder.path().c_str(), &si, &process_);
    SetEnvironmentVariableW(L"PENMAP_TEST_SEAM", nullptr);
    if (!started) {
      ADD_FAILURE() << "penmap.exe did not start: " << GetLastError();
      return;
    }
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (form_ == nullptr && std::chrono::steady_clock::now() < until && running()) {
      EnumWindows(
          [](HWND hwnd, LPARAM self) -> BOOL {
            auto* me = reinterpret_cast<Penmap*>(self);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid != me->process_.dwProcessId || class_of(hwnd) != "PenmapForm") return TRUE;
            me->form_ = hwnd;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(this));
      if (form_ == nullptr) std::this_thread::sleep_for(10ms);
    }
  }
  ~Penmap() {
    if (process_.hProcess == nullptr) return;
    if (running()) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Penmap(const Penmap&) = delete;
  Penmap& operator=(const Penmap&) = delete;

  HWND form() const { return form_; }
  bool running() const {
    return process_.hProcess != nullptr &&
           WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
  }
  HWND control(int index) const { return GetDlgItem(form_, kFirstControlId + index); }

  // Waits until the program waits for the user for at least the n-th time; returns the
  // count, or 0 when it did not come.
  unsigned wait_idle(unsigned n = 1) const {
    static const UINT message = RegisterWindowMessageW(kWaitCountMessage);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until && running()) {
      DWORD_PTR count = 0;
      if (SendMessageTimeoutW(form_, message, 0, 0, SMTO_NORMAL, 1000, &count) && count >= n) {
        return static_cast<unsigned>(count);
      }
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "penmap.exe did not come to wait for the user";
    return 0;
  }
  // Clicks a control and waits until its handler has run.
  void click(int index) const {
    const unsigned n = wait_idle();
    SendMessageW(control(index), BM_CLICK, 0, 0);
    wait_idle(n + 1);
  }
  bool checked(int index) const {
    return SendMessageW(control(index), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // The exit status, once the program has ended by itself.
  std::optional<DWORD> exit_status() const {
    if (process_.hProcess == nullptr ||
        WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kPatience / 1ms)) !=
            WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  // Row r of the text area as last written by the seam, in UTF-8, without trailing blanks.
  std::string row(int r) const {
    std::istringstream text(read_file(seam_.path() / L"text.txt"));
    std::string line;
    for (int i = 0; i <= r && std::getline(text, line); ++i) {
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return utf8_of_sjis(line);
  }
  // The dialogs met so far, each as its fields.
  std::vector<std::vector<std::string>> dialogs() const { return seam_dialogs(seam_.path()); }
  // Clicks a control whose handler brings up a modal dialog; returns the dialog once it is
  // up (nullptr when none came) and in waits the event waits begun before the click.
  HWND click_into_dialog(int index, unsigned* waits) const {
    *waits = wait_idle();
    PostMessageW(control(index), BM_CLICK, 0, 0);
    return owned_dialog();
  }
  // The modal dialog the form owns, once it is up; nullptr when none came.
  HWND owned_dialog() const {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until && running()) {
      struct Search {
        HWND form, found;
      } search{form_, nullptr};
      EnumWindows(
          [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (GetWindow(hwnd, GW_OWNER) != s->form || class_of(hwnd) != "#32770") return TRUE;
            s->found = hwnd;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr && IsWindowVisible(search.found)) return search.found;
      std::this_thread::sleep_for(10ms);
    }
    return nullptr;
  }
  RECT client_rect() const {
    RECT r{};
    GetClientRect(form_, &r);
    return r;
  }
  // A control's rectangle in the form's client area.
  RECT control_rect(int index) const {
    RECT r{};
    GetWindowRect(control(index), &r);
    MapWindowPoints(nullptr, form_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

 private:
  Folder seam_;
  PROCESS_INFORMATION process_{};
  HWND form_ = nullptr;
};

const std::string kDefName = "標準色太.def";
const std::string kCaption = "Ku-JW(etc)線太-線色変換" + std::string(44, ' ') + "2004/06";

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

struct ExpectedControl {
  const char* text;
  const char* window_class;
  LONG kind_style;
  bool tab_stop, group;
  RECT rect;  // left, top, width, height at 96 DPI
};
const ExpectedControl kControls[] = {
    {"JW(色)->Ku(太)", "Button", BS_AUTORADIOBUTTON, true, true, {33, 11, 143, 22}},
    {"Ku(太)->JW(色)", "Button", BS_AUTORADIOBUTTON, true, false, {198, 11, 143, 22}},
    {"変換", "Button", BS_PUSHBUTTON, true, true, {341, 11, 99, 55}},
    {"設定ファイル(*.def)変更", "Button", BS_PUSHBUTTON, true, false, {11, 44, 297, 22}},
    {"", "Static", SS_LEFT, false, false, {11, 77, 528, 22}},
    {"設定確認", "Button", BS_PUSHBUTTON, true, false, {451, 11, 88, 55}},
};
constexpr int RADIO1 = 0, RADIO2 = 1, BUTTON1 = 2, BUTTON2 = 3, TEXT1 = 4, BUTTON3 = 5;

// The text area's cell width and row height in the running form, which follow its DPI.
// With glyphs, what the text font's half-width characters take.
std::pair<int, int> text_cell(const Penmap& p, bool glyphs = false) {
  static const UINT message = RegisterWindowMessageW(kTextCellMessage);
  const LRESULT cell = SendMessageW(p.form(), message, glyphs ? 1 : 0, 0);
  return {LOWORD(cell), HIWORD(cell)};
}

// The text font's characters fit their cells: the header's 68 bytes stand whole inside.
void expect_font_fits(const Penmap& p) {
  const auto [cell_width, row_height] = text_cell(p);
  const auto [glyph_width, line_height] = text_cell(p, true);
  EXPECT_GT(glyph_width, 0);
  EXPECT_LE(glyph_width, cell_width);
  EXPECT_LE(line_height, row_height);
  EXPECT_LE(68 * cell_width, p.client_rect().right);
}

// Each control at its place scaled by dpi / 96, in creation order, with its kind.
void expect_controls(const Penmap& p, int dpi) {
  HWND child = GetWindow(p.form(), GW_CHILD);
  for (int i = 0; i < 6; ++i) {
    const ExpectedControl& e = kControls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(child, p.control(i)) << "creation order";
    if (child != nullptr) child = GetWindow(child, GW_HWNDNEXT);
    EXPECT_EQ(class_of(p.control(i)), e.window_class);
    const LONG style = GetWindowLongW(p.control(i), GWL_STYLE);
    EXPECT_EQ(style & (e.window_class == std::string("Static") ? SS_TYPEMASK : BS_TYPEMASK),
              e.kind_style);
    // Windows keeps the tab stop of a group of option buttons on the selected one.
    const bool tab_stop = e.kind_style == BS_AUTORADIOBUTTON ? p.checked(i) : e.tab_stop;
    EXPECT_EQ((style & WS_TABSTOP) != 0, tab_stop);
    EXPECT_EQ((style & WS_GROUP) != 0, e.group);
    if (*e.text != '\0') {
      EXPECT_EQ(window_text(p.control(i)), e.text);
    }
    const RECT r = p.control_rect(i);
    const RECT want{MulDiv(e.rect.left, dpi, 96), MulDiv(e.rect.top, dpi, 96),
                    MulDiv(e.rect.left, dpi, 96) + MulDiv(e.rect.right, dpi, 96),
                    MulDiv(e.rect.top, dpi, 96) + MulDiv(e.rect.bottom, dpi, 96)};
    EXPECT_EQ(rect_text(r), rect_text(want));
  }
  EXPECT_NE(GetWindowLongW(p.control(TEXT1), GWL_STYLE) & WS_BORDER, 0);
}

TEST(Window, StartStateAndLayout) {
  Folder dir;
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  p.wait_idle();
  EXPECT_EQ(window_text(p.form()), kCaption);
  const LONG style = GetWindowLongW(p.form(), GWL_STYLE);
  const LONG frame = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;
  EXPECT_EQ(style & frame, frame);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_NE(style & WS_VISIBLE, 0);
  ASSERT_EQ(text_cell(p), std::make_pair(8, 18)) << "not at 96 DPI";
  RECT outer{};
  GetWindowRect(p.form(), &outer);
  EXPECT_EQ(rect_text(outer), "487,300 562x387");
  expect_controls(p, 96);
  // After the start: the remembered direction (none yet: 1), the default definition file.
  EXPECT_TRUE(p.checked(RADIO1));
  EXPECT_FALSE(p.checked(RADIO2));
  EXPECT_EQ(window_text(p.control(TEXT1)), kDefName);
  EXPECT_EQ(p.row(6), "");
  // An option button changes the selection only.
  p.click(RADIO2);
  EXPECT_TRUE(p.checked(RADIO2));
  EXPECT_FALSE(p.checked(RADIO1));
  PostMessageW(p.form(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
  EXPECT_EQ(p.dialogs(), (std::vector<std::vector<std::string>>{}));
}

// Started minimized (a shortcut set to "Minimized", start /min), the form starts minimized.
TEST(Window, ShownInTheWindowStateItWasStartedWith) {
  Folder dir;
  Penmap p(dir, {}, SW_SHOWMINNOACTIVE);
  ASSERT_NE(p.form(), nullptr);
  p.wait_idle();
  EXPECT_TRUE(IsIconic(p.form()));
  EXPECT_NE(GetWindowLongW(p.form(), GWL_STYLE) & WS_VISIBLE, 0);
  PostMessageW(p.form(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
}

// The icon resource is the shared icon: blue J and red K on white.
TEST(Window, IconIsTheToolsIcon) {
  const HMODULE exe = LoadLibraryExW(build_path(PENMAP_EXE).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  const HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(3));  // RT_ICON
  ASSERT_NE(found, nullptr);
  const auto* bits = static_cast<const BYTE*>(LockResource(LoadResource(exe, found)));
  ASSERT_NE(bits, nullptr);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bits);
  EXPECT_EQ(header->biWidth, 16);
  EXPECT_EQ(header->biBitCount, 4);
  const auto* palette = reinterpret_cast<const RGBQUAD*>(bits + header->biSize);
  const BYTE* pixels = bits + header->biSize + 16 * sizeof(RGBQUAD);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const BYTE pair = pixels[(15 - y) * 8 + x / 2];
      const RGBQUAD q = palette[x % 2 == 0 ? pair >> 4 : pair & 15];
      const std::uint32_t rgb = std::uint32_t{q.rgbRed} << 16 | q.rgbGreen << 8 | q.rgbBlue;
      EXPECT_EQ(rgb, palette_rgb(icon_pixel(x, y))) << x << "," << y;
    }
  }
  FreeLibrary(exe);
}

TEST(Window, StartShowsTheRememberedSettings) {
  struct Case {
    const char* name;
    std::string settings;  // empty: none
    bool radio2;
  } cases[] = {
      {"first start", "", false},
      {"direction 2", crlf_file({sjis(kDefName), " 2 "}), true},
      {"deleted file", crlf_file({"gone.def", " 1 "}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    if (!c.settings.empty()) write_file(dir / L"Penmap.cfg", c.settings);
    Penmap p(dir);
    ASSERT_NE(p.form(), nullptr);
    p.wait_idle();
    EXPECT_EQ(window_text(p.control(TEXT1)), kDefName);
    EXPECT_EQ(p.checked(RADIO1), !c.radio2);
    EXPECT_EQ(p.checked(RADIO2), c.radio2);
    PostMessageW(p.form(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
  }
}

TEST(Window, OverviewListsThePairsWithTheWholeHeaderInside) {
  Folder dir;
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  p.click(BUTTON3);
  EXPECT_EQ(p.row(6), "JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)");
  EXPECT_EQ(p.row(7), "    7 --  1           3 --  2           2 --  3           1 --  4");
  EXPECT_EQ(p.row(8), "    5 --  5           6 --  6");
  EXPECT_EQ(p.row(9), "");
  // The 68 bytes of the header in cells of 8 pixels, inside the client area.
  EXPECT_EQ(text_cell(p), std::make_pair(8, 18));
  expect_font_fits(p);
  const auto dialogs = p.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], (std::vector<std::string>{"message", "有効な設定一覧", "御確認ください",
                                                  "30", "1"}));  // MB_OK | MB_ICONEXCLAMATION
  PostMessageW(p.form(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
}

// The real message box of Windows: owned by the form, which waits for it, with the caption,
// the text and a single OK button.
TEST(Window, OverviewsMessageBoxIsRealAndModal) {
  Folder dir;
  Penmap p(dir, {}, -1, false);
  ASSERT_NE(p.form(), nullptr);
  unsigned n = 0;
  const HWND box = p.click_into_dialog(BUTTON3, &n);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(window_text(box), "有効な設定一覧");
  EXPECT_EQ(window_text(GetDlgItem(box, 0xffff)), "御確認ください");
  EXPECT_FALSE(IsWindowEnabled(p.form()));
  const HWND ok = GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(IsWindowVisible(ok));
  for (int other : {IDCANCEL, IDYES, IDNO, IDHELP}) {
    const HWND button = GetDlgItem(box, other);
    EXPECT_TRUE(button == nullptr || !IsWindowVisible(button)) << other;
  }
  SendMessageW(ok, BM_CLICK, 0, 0);
  p.wait_idle(n + 1);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(IsWindowEnabled(p.form()));
  PostMessageW(p.form(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
}

TEST(Window, ChooseADefinitionFile) {
  struct Case {
    const char* name;
    std::string file;  // in the folder "defs"; empty: the dialog is cancelled
    bool taken;
    std::string_view refusal = {};  // what the user is told when it is not taken (UTF-8)
    bool verbatim = false;          // the dialog gives the path with a "\\?\" prefix
  };
  std::string long_name;  // 130 characters, 260 bytes in code page 932
  for (int i = 0; i < 130; ++i) long_name += "図";
  const Case cases[] = {
      {"chosen", "mine.def", true},
      {"cancelled", "", false},
      {"name not in code page 932", "é.def", false, messages::kUnwritableNameTextUtf8},
      {"path over 260 bytes in code page 932", long_name + ".def", false,
       messages::kNameTooLongTextUtf8},
      {"path with a \\\\?\\ prefix", "mine.def", false, messages::kNameWildcardTextUtf8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    fs::create_directories(dir / L"defs");
    const fs::path chosen = dir / L"defs" / utf8_to_utf16(c.file);
    if (!c.file.empty()) {
      write_file(chosen, "9 4\r\n");
      ASSERT_TRUE(fs::exists(chosen));
    }
    const std::string chosen_utf8 = (c.verbatim ? "\\\\?\\" : "") + utf16_to_utf8(chosen.wstring());
    const std::string start_settings = crlf_file({sjis(kDefName), " 1 "});
    Penmap p(dir, {c.file.empty() ? "cancel" : "choose\t" + chosen_utf8});
    ASSERT_NE(p.form(), nullptr);
    p.click(RADIO2);
    p.click(BUTTON2);
    // The settings file stands in the start-up folder: the current directory came back.
    EXPECT_EQ(read_file(dir / L"Penmap.cfg"),
              c.taken ? crlf_file({sjis(chosen_utf8), " 2 "}) : start_settings);
    EXPECT_FALSE(fs::exists(dir / L"defs" / L"Penmap.cfg"));
    EXPECT_EQ(window_text(p.control(TEXT1)), c.taken ? chosen_utf8 : kDefName);
    p.click(BUTTON3);
    EXPECT_EQ(p.row(7), c.taken
                            ? "    9 --  4"
                            : "    7 --  1           3 --  2           2 --  3           1 --  4");
    PostMessageW(p.form(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));

    const auto dialogs = p.dialogs();
    ASSERT_EQ(dialogs.size(), c.taken || c.file.empty() ? 2u : 3u);
    const auto& d = dialogs[0];
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0], "file");
    EXPECT_EQ(d[1], "色－太さ変換定義ファイル指定");
    EXPECT_EQ(d[2], "定義ファイル(*.def)|*.def|");
    EXPECT_EQ(d[3], "*.def");
    EXPECT_EQ(fs::path(utf8_to_utf16(d[4])), dir.path());
    const unsigned long flags = std::stoul(d[5], nullptr, 16);
    for (unsigned long flag :
         {OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST, OFN_HIDEREADONLY, OFN_EXPLORER}) {
      EXPECT_NE(flags & flag, 0u) << std::hex << flag;
    }
    EXPECT_EQ(flags & OFN_ALLOWMULTISELECT, 0u);
    EXPECT_EQ(d[6], "1");
    if (!c.taken && !c.file.empty()) {
      // The name cannot be handed to the program: the user is told, and nothing is taken.
      EXPECT_EQ(dialogs[1][0], "message");
      EXPECT_EQ(dialogs[1][1], d[1]);
      EXPECT_EQ(dialogs[1][2], std::string(c.refusal) + "\r\n" + chosen_utf8);
      EXPECT_EQ(dialogs[1][3], "30");
    }
  }
}

// The real file-open dialog of Windows: owned by the form, with the title and the one
// filter; a file typed into the name box and opened is taken, a cancel changes nothing, and
// the current directory is the start-up folder again afterwards.
TEST(Window, TheFileDialogIsReal) {
  constexpr int kNameBox = 0x47c, kFileTypes = 0x470;  // cmb13, cmb1 of the dialog
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "opened" : "cancelled");
    Folder dir;
    fs::create_directories(dir / L"defs");
    const fs::path chosen = dir / L"defs" / L"mine.def";
    write_file(chosen, "9 4\r\n");
    Penmap p(dir, {}, -1, false);
    ASSERT_NE(p.form(), nullptr);
    unsigned n = 0;
    const HWND box = p.click_into_dialog(BUTTON2, &n);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(window_text(box), "色－太さ変換定義ファイル指定");
    // The name box is the edit inside the combo box cmb13. (Wine takes the "*.def" it is
    // given for a filter and leaves the box empty; what it is given the seam's test checks.)
    const HWND name_box =
        FindWindowExW(FindWindowExW(GetDlgItem(box, kNameBox), nullptr, L"ComboBox", nullptr),
                      nullptr, L"Edit", nullptr);
    ASSERT_NE(name_box, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(box, kFileTypes, CB_GETCOUNT, 0, 0), 1);  // one filter
    EXPECT_FALSE(IsWindowEnabled(p.form()));
    if (open) {
      SetWindowTextW(name_box, chosen.c_str());
      SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    } else {
      SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    }
    p.wait_idle(n + 1);
    EXPECT_FALSE(IsWindow(box));
    const std::string path = utf16_to_utf8(chosen.wstring());
    EXPECT_EQ(window_text(p.control(TEXT1)), open ? path : kDefName);
    EXPECT_EQ(read_file(dir / L"Penmap.cfg"),
              crlf_file({open ? sjis(path) : sjis(kDefName), " 1 "}));
    EXPECT_FALSE(fs::exists(dir / L"defs" / L"Penmap.cfg"));
    PostMessageW(p.form(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
  }
}

// What penmap-headless.exe leaves in a folder with the sample drawing for the same actions.
std::map<std::string, std::string> headless_result(const std::string& scenario) {
  Folder other;
  other.copy_example("kuv_temp.pt");
  other.copy_example("kuv_temp.txt");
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
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  return contents(other.path());
}

TEST(Window, ConvertTheSampleDrawingLikePenmapHeadless) {
  Folder dir;
  dir.copy_example("kuv_temp.pt");
  dir.copy_example("kuv_temp.txt");
  {
    Penmap p(dir);
    ASSERT_NE(p.form(), nullptr);
    p.click(RADIO2);
    SendMessageW(p.control(BUTTON1), BM_CLICK, 0, 0);
    // The window closes by itself when the drawing is converted.
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
    EXPECT_FALSE(IsWindow(p.form()));
    EXPECT_EQ(p.dialogs(), (std::vector<std::vector<std::string>>{}));
  }
  EXPECT_TRUE(
      same_contents(contents(dir.path()), headless_result("select RADIO2\nclick BUTTON1\n")));
  EXPECT_EQ(read_file(dir / L"kuv_temp.txt").substr(0, 4), "hd\r\n");
}

// How the window is closed: by the user (WM_CLOSE), or by Windows ending the session, which
// waits while a handler runs and goes on when the program is idle. Returns what the window
// answered.
LRESULT close_window(const Penmap& p, bool session_end) {
  if (!session_end) {
    PostMessageW(p.form(), WM_CLOSE, 0, 0);
    return 0;
  }
  DWORD_PTR answer = 99;
  SendMessageTimeoutW(p.form(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                      &answer);
  return static_cast<LRESULT>(answer);
}

TEST(Window, ClosingEndsAtOnceAndPutsACutShortDrawingBack) {
  struct Case {
    const char* name;
    bool during_conversion, session_end;
  } cases[] = {
      {"closed while idle", false, false},
      {"closed during a conversion", true, false},
      {"session ends while idle", false, true},
      {"session ends during a conversion", true, true},
  };
  std::string drawing, converted;  // colour 7 takes width 1 with the default pairs
  for (int i = 0; i < 300000; ++i) {
    drawing += "/ 1 2 3 4 5 7 6 7 9\r\n";
    converted += "/\t 1 2 3 4 5 7 6 7 1\r\n";
  }
  converted += '\x1a';  // the end-of-file byte
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On a busy machine the conversion may end before the close reaches it: then the files
    // are converted, and it is tried again; a few tries are enough to catch it running.
    bool cut_short = !c.during_conversion;
    for (int attempt = 0; attempt < 5; ++attempt) {
      Folder dir;
      write_file(dir / L"kuv_temp.pt", drawing);
      write_file(dir / L"kuv_temp.txt", "h\r\n");
      Penmap p(dir);
      ASSERT_NE(p.form(), nullptr);
      p.wait_idle();
      const auto before = contents(dir.path());
      const auto converting = [&] {
        for (const auto& entry : fs::directory_iterator(dir.path())) {
          if (entry.path().filename().wstring().starts_with(L"kuv_temp.pt.penmap-")) return true;
        }
        return false;
      };
      if (c.during_conversion) {
        SendMessageW(p.control(BUTTON1), BM_CLICK, 0, 0);
        // Closed as soon as the run writes its new drawing beside the drawing, while it goes
        // on.
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!converting() && p.running() && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(1ms);
        }
      }
      const LRESULT answer = close_window(p, c.session_end);
      const std::optional<DWORD> status = p.exit_status();
      if (c.during_conversion && !converting() && read_file(dir / L"kuv_temp.pt") == converted) {
        EXPECT_EQ(status, std::optional<DWORD>(0));
        continue;  // the drawing was converted before the close came
      }
      // A conversion cut short is no success; a window closed before 変換 is.
      EXPECT_EQ(status, std::optional<DWORD>(c.during_conversion ? 4 : 0));
      if (c.session_end) {
        EXPECT_EQ(answer, c.during_conversion ? FALSE : TRUE);
      }
      // Nothing is written by the close; a run cut short leaves the drawing as it was.
      EXPECT_TRUE(same_contents(contents(dir.path()), before));
      cut_short = true;
      break;
    }
    EXPECT_TRUE(cut_short) << "every conversion ended before the window could be closed";
  }
}

TEST(Window, ErrorReport) {
  Folder dir;
  write_file(dir / L"Penmap.cfg", crlf_file({"x.def", "99999"}));  // overflow
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(6));
  const auto dialogs = p.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_EQ(dialogs[0].size(), 5u);
  EXPECT_EQ(dialogs[0][1], "penmap.EXE");
  EXPECT_EQ(dialogs[0][2].substr(0, 8), "\r\nMAIN [");
  const std::string tail = "エラー[6]";
  EXPECT_EQ(dialogs[0][2].substr(dialogs[0][2].size() - tail.size()), tail);
  EXPECT_EQ(dialogs[0][3], "4030");  // MB_OK | MB_HELP | MB_ICONWARNING
  EXPECT_EQ(dialogs[0][4], "1");
}

// The run-time of penmap.exe, in this process, keeping the explanation of the error report
// it was asked to show (UTF-8).
class ReportingRuntime : public Win32Runtime {
 public:
  explicit ReportingRuntime(std::string* help) : Win32Runtime("penmap"), help_(help) {}

 protected:
  void show_error(const ErrorReport& report) override {
    *help_ = utf8_of_sjis(report.help);
    Win32Runtime::show_error(report);
  }

 private:
  std::string* help_;
};

// The program of penmap.exe, run in this process in folder; returns its exit status and
// in help the explanation of its error report.
int run_here(const Folder& folder, std::string* help) {
  const fs::path old = fs::current_path();
  fs::current_path(folder.path());
  int status = -1;
  {
    ReportingRuntime rt(help);
    auto files = make_system_file_service();
    status = run_penmap(rt, *files);
  }
  fs::current_path(old);
  return status;
}

// A message box of this process with the caption, owned by owner when one is given, once it
// is up; nullptr when none came.
HWND message_box_of_this_process(const std::wstring& caption, HWND owner = nullptr) {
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

// The longest text of a message box's static controls: its message.
std::string message_text(HWND box) {
  std::string longest;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (class_of(child) != "Static") continue;
    const std::string text = window_text(child);
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

// The user presses a button of a message box (posted: the box's answer may be modal).
void press(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// In the real error report, Help opens the explanation in a box of its own, owned by the
// report and modal to it; closing it returns to the report, whose OK ends the program
// with the error's number.
TEST(Window, TheErrorReportsHelpExplainsTheError) {
  Folder dir;
  write_file(dir / L"Penmap.cfg", crlf_file({"x.def", "99999"}));  // overflow
  struct Seen {
    bool report = false, help_button = false, explained = false, report_disabled = false,
         report_back = false;
    std::string help_text;
  } seen;
  std::thread user([&seen] {
    const HWND report = message_box_of_this_process(L"penmap.EXE");
    seen.report = report != nullptr;
    if (report == nullptr) return;
    seen.help_button = GetDlgItem(report, IDHELP) != nullptr;
    press(report, IDHELP);
    const HWND help =
        message_box_of_this_process(utf8_to_utf16(messages::kHelpCaptionUtf8), report);
    seen.explained = help != nullptr;
    if (help != nullptr) {
      seen.help_text = message_text(help);
      seen.report_disabled = !IsWindowEnabled(report);
      press(help, IDOK);
      const auto until = std::chrono::steady_clock::now() + kPatience;
      while (IsWindow(help) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
      }
      seen.report_back = IsWindow(report) && IsWindowVisible(report) && IsWindowEnabled(report);
    }
    press(report, IDOK);
  });
  std::string help;
  const int status = run_here(dir, &help);
  user.join();
  EXPECT_EQ(status, 6);
  EXPECT_FALSE(help.empty());
  EXPECT_TRUE(seen.report);
  EXPECT_TRUE(seen.help_button);
  ASSERT_TRUE(seen.explained) << "no explanation owned by the report";
  EXPECT_EQ(seen.help_text, help);
  EXPECT_TRUE(seen.report_disabled) << "the explanation is not modal";
  EXPECT_TRUE(seen.report_back);
}

// Through the test seam, the press of Help writes the explanation as a dialog of its own.
TEST(Window, TheSeamWritesTheExplanationAsADialog) {
  Folder dir, seam;
  write_file(dir / L"Penmap.cfg", crlf_file({"x.def", "99999"}));  // overflow
  // Help twice, each explanation answered OK, then OK to the report.
  write_file(seam / L"answers.txt", "help\nok\nhelp\nok\nok\n");
  _wputenv_s(L"PENMAP_TEST_SEAM", seam.path().c_str());
  std::string help;
  const int status = run_here(dir, &help);
  _wputenv_s(L"PENMAP_TEST_SEAM", L"");
  EXPECT_EQ(status, 6);
  EXPECT_FALSE(help.empty());
  const auto dialogs = seam_dialogs(seam.path());
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0][1], "penmap.EXE");
  EXPECT_EQ(dialogs[0][3], "4030");  // MB_OK | MB_HELP | MB_ICONWARNING
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialogs[i],
              (std::vector<std::string>{"message", std::string(messages::kHelpCaptionUtf8), help,
                                        "40", "1"}));
  }
}

// The test sees every window in its real pixels, whatever the DPI.
const bool kDpiAware = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

// The virtual display's screen, as Xvfb keeps it in an XWD file.
class Screen {
 public:
  static std::optional<Screen> take() {
    const char* file = std::getenv("PENMAP_SCREEN_XWD");
    if (file == nullptr) return std::nullopt;
    Screen s;
    s.data_ = read_file(build_path(file));
    if (s.data_.size() < 100) return std::nullopt;
    s.header_size_ = s.field(0);
    s.width_ = s.field(4);
    s.height_ = s.field(5);
    s.little_ = s.field(7) == 0;
    s.bits_ = s.field(11);
    s.bytes_per_line_ = s.field(12);
    for (int i = 0; i < 3; ++i) s.masks_[i] = s.field(14 + i);
    s.start_ = s.header_size_ + 12 * s.field(19);
    if (s.bits_ != 32 || s.start_ + std::uint64_t{s.bytes_per_line_} * s.height_ > s.data_.size()) {
      return std::nullopt;
    }
    return s;
  }
  // Counts the white and the dark pixels of a screen rectangle, every second one.
  std::pair<int, int> white_and_dark(const RECT& r) const {
    int white = 0, dark = 0;
    for (LONG y = std::max(0L, r.top); y < std::min<LONG>(height_, r.bottom); y += 2) {
      for (LONG x = std::max(0L, r.left); x < std::min<LONG>(width_, r.right); x += 2) {
        const std::uint32_t p = pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        unsigned lo = 255, hi = 0;
        for (std::uint32_t mask : masks_) {
          const unsigned shift = static_cast<unsigned>(__builtin_ctz(mask));
          const unsigned v = ((p & mask) >> shift) * 255 / (mask >> shift);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        white += lo >= 240;
        dark += hi <= 64;
      }
    }
    return {white, dark};
  }

 private:
  std::uint32_t field(int i) const {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v = v << 8 | static_cast<unsigned char>(data_[static_cast<std::size_t>(4 * i + k)]);
    return v;
  }
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const {
    const std::size_t at = start_ + std::size_t{y} * bytes_per_line_ + 4 * std::size_t{x};
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const auto b =
          static_cast<unsigned char>(data_[at + static_cast<std::size_t>(little_ ? 3 - k : k)]);
      v = v << 8 | b;
    }
    return v;
  }

  std::string data_;
  std::uint32_t header_size_ = 0, width_ = 0, height_ = 0, bits_ = 0, bytes_per_line_ = 0;
  std::uint32_t masks_[3] = {};
  std::size_t start_ = 0;
  bool little_ = true;
};

TEST(Window, ScreenshotShowsThePaintedForm) {
  if (!Screen::take()) GTEST_SKIP() << "no screen file (PENMAP_SCREEN_XWD)";
  Folder dir;
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  p.click(BUTTON3);  // the overview: dark text in rows 6 to 8 of the text area
  RECT client = p.client_rect();
  MapWindowPoints(p.form(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  const RECT printed{client.left, client.top + 6 * 18, client.right, client.top + 9 * 18};
  const RECT empty{client.left, client.top + 12 * 18, client.right, client.top + 15 * 18};
  bool painted = false;
  std::string seen;
  for (int attempt = 0; attempt < 50 && !painted; ++attempt) {
    const std::optional<Screen> screen = Screen::take();
    ASSERT_TRUE(screen.has_value());
    const auto [white, dark] = screen->white_and_dark(client);
    const auto [row_white, row_dark] = screen->white_and_dark(printed);
    const auto [empty_white, empty_dark] = screen->white_and_dark(empty);
    const int total =
        static_cast<int>((client.right - client.left) / 2 * (client.bottom - client.top) / 2);
    seen = "white " + std::to_string(white) + " dark " + std::to_string(dark) + " of " +
           std::to_string(total) + "; printed rows dark " + std::to_string(row_dark) +
           "; empty rows dark " + std::to_string(empty_dark);
    painted = white * 2 >= total && row_dark >= 50 && empty_dark == 0;
    if (!painted) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(painted) << seen;
  PostMessageW(p.form(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
}

// Wine's screen DPI for the processes started while it lives; back to 96 afterwards.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi) { set(dpi); }
  ~ScreenDpi() { set(96); }
  ScreenDpi(const ScreenDpi&) = delete;
  ScreenDpi& operator=(const ScreenDpi&) = delete;

 private:
  static void set(DWORD dpi) {
    const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop",
                                           L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    EXPECT_EQ(status, ERROR_SUCCESS);
  }
};

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

TEST(Window, At144DpiTheFormIsScaledOneAndAHalfTimes) {
  RECT client96{}, frame96{};
  {
    Folder dir;
    Penmap p(dir);
    ASSERT_NE(p.form(), nullptr);
    p.wait_idle();
    ASSERT_EQ(text_cell(p), std::make_pair(8, 18)) << "not at 96 DPI";
    client96 = p.client_rect();
    frame96 = window_rect(p.form());
    PostMessageW(p.form(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
  }
  ScreenDpi dpi(144);
  Folder dir;
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  p.click(BUTTON3);
  ASSERT_EQ(text_cell(p), std::make_pair(12, 27)) << "not at 144 DPI";
  const RECT client = p.client_rect();
  EXPECT_EQ(client.right, MulDiv(client96.right, 144, 96));
  EXPECT_EQ(client.bottom, MulDiv(client96.bottom, 144, 96));
  expect_controls(p, 144);
  expect_font_fits(p);
  // Scaled, the form's place would put its right edge beyond the screen's 1280 columns and
  // its bottom edge below its 1024 rows: it stands inside the work area of its monitor
  // instead, moved the least, at its size.
  const RECT frame = window_rect(p.form());
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(p.form(), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  ASSERT_GT(MulDiv(frame96.bottom, 144, 96), work.bottom) << "the form fits: nothing is tested";
  ASSERT_GT(MulDiv(frame96.right, 144, 96), work.right) << "the form fits: nothing is tested";
  EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
              frame.bottom <= work.bottom)
      << rect_text(frame) << " outside " << rect_text(work);
  EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= GetSystemMetrics(SM_CXSCREEN) &&
              frame.bottom <= GetSystemMetrics(SM_CYSCREEN))
      << rect_text(frame);
  EXPECT_EQ(frame.right, work.right);
  EXPECT_EQ(frame.bottom, work.bottom);
  EXPECT_EQ(p.row(6).rfind("JW(色)--Ku(太)    JW(色)", 0), 0u) << p.row(6);
  PostMessageW(p.form(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace penmap::platform
