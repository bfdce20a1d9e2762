// The error report of penmap.exe and its Help: the Help in a window of its own, its text
// selectable, its commands copied through the clipboard and run as pasted in cmd, at 96 and
// 144 DPI. Runs under Wine on a virtual display (penmap_wine_test.sh); the harness is
// testing/win32_window_harness.h.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "messages/help.h"
#include "platform/file_service.h"
#include "platform/win32/help_window.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_runtime.h"
#include "testing/win32_window_harness.h"

namespace penmap::platform {
namespace {

using namespace window_test;

// Settings whose direction overflows: the start ends with error 6 and its report.
void write_overflowing_settings(const Folder& dir) {
  write_file(dir / L"Penmap.cfg", crlf_file({"x.def", "99999"}));
}

// The error report of that start, as the seam writes its dialog.
void expect_overflow_report(const std::vector<std::string>& dialog) {
  ASSERT_EQ(dialog.size(), 5u);
  EXPECT_EQ(dialog[0], "message");
  EXPECT_EQ(dialog[1], "penmap.EXE");
  EXPECT_EQ(dialog[2].substr(0, 8), "\r\nMAIN [");
  const std::string tail = "エラー[6]";
  EXPECT_EQ(dialog[2].substr(dialog[2].size() - tail.size()), tail);
  EXPECT_EQ(dialog[3], "4030");  // MB_OK | MB_HELP | MB_ICONWARNING
  EXPECT_EQ(dialog[4], "1");
}

// The clipboard's Unicode text, UTF-8; "<none>" when it holds none.
std::string clipboard_text() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (OpenClipboard(nullptr)) break;
    std::this_thread::sleep_for(10ms);
  }
  std::string text = "<none>";
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = utf16_to_utf8(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void empty_clipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

// Runs a command line in cmd in folder, as typed there; its exit status.
DWORD run_in_cmd(const Folder& folder, const std::string& command) {
  std::wstring line = L"cmd.exe /d /c " + utf8_to_utf16(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      folder.path().c_str(), &startup, &process)) {
    return 999;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = 999;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

bool inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
         r.bottom <= area.bottom;
}

RECT work_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

TEST(Window, ErrorReport) {
  Folder dir;
  write_overflowing_settings(dir);
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  EXPECT_EQ(p.exit_status(), std::optional<DWORD>(6));
  const auto dialogs = p.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  expect_overflow_report(dialogs[0]);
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

// In the real error report, Help opens the explanation in a window of its own, owned by the
// report and modal to it: the text whole in a read-only edit of a fixed-width font, which
// the user can select and copy; its copy button copies it all, the commands' button is off
// when it gives none. Closing it returns to the report, whose OK ends the program with the
// error's number.
TEST(Window, TheErrorReportsHelpIsAWindowOfItsOwn) {
  Folder dir;
  write_overflowing_settings(dir);
  struct Seen {
    bool report = false, help_button = false, explained = false, report_disabled = false,
         report_back = false, read_only = false, fixed_pitch = false, commands_off = false,
         inside_work_area = false;
    std::string help_text, copied_all, copied_selection;
  } seen;
  empty_clipboard();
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
      const HWND text = GetDlgItem(help, kHelpTextId);
      seen.help_text = window_text(text);
      const LONG style = GetWindowLongW(text, GWL_STYLE);
      seen.read_only = (style & ES_READONLY) != 0 && (style & ES_MULTILINE) != 0;
      const HDC dc = GetDC(text);
      const HGDIOBJ old =
          SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(text, dc);
      seen.fixed_pitch = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;  // set: variable
      seen.commands_off = !IsWindowEnabled(GetDlgItem(help, kCopyCommandsId));
      seen.inside_work_area = inside(window_rect(help), work_area_of(help));
      seen.report_disabled = !IsWindowEnabled(report);
      SendMessageW(GetDlgItem(help, kCopyAllId), BM_CLICK, 0, 0);
      seen.copied_all = clipboard_text();
      // The user selects the first line and copies it.
      const auto first_end = static_cast<WPARAM>(seen.help_text.find("\r\n"));
      SendMessageW(text, EM_SETSEL, 0,
                   static_cast<LPARAM>(utf8_to_utf16(seen.help_text.substr(0, first_end)).size()));
      SendMessageW(text, WM_COPY, 0, 0);
      seen.copied_selection = clipboard_text();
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
  ASSERT_TRUE(seen.explained) << "no Help window owned by the report";
  EXPECT_EQ(seen.help_text, help);
  EXPECT_TRUE(seen.read_only);
  EXPECT_TRUE(seen.fixed_pitch);
  EXPECT_TRUE(seen.commands_off) << "this Help gives no command";
  EXPECT_TRUE(seen.inside_work_area);
  EXPECT_EQ(seen.copied_all, help);
  EXPECT_EQ(seen.copied_selection, help.substr(0, help.find("\r\n")));
  EXPECT_TRUE(seen.report_disabled) << "the Help's window is not modal";
  EXPECT_TRUE(seen.report_back);
}

// The Help's font draws an underscore inside the line it stands on, at 96 and at 144 DPI:
// the edit paints each line over the one before it, and what falls below is lost.
TEST(Window, TheHelpsUnderscoresShow) {
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    const UniqueFont font = make_help_font(dpi);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old_font = SelectObject(dc, font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int width = 4 * metrics.tmAveCharWidth, height = metrics.tmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const RECT line{0, 0, width, height};
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &line, L"a_b", 3, nullptr);
    GdiFlush();
    int dark = 0;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    // The underscore's cell, in the lower half of the line.
    for (int y = height / 2; y < height; ++y) {
      for (int x = metrics.tmAveCharWidth; x < 2 * metrics.tmAveCharWidth; ++x) {
        dark += (pixels[y * width + x] & 0xff) < 128;
      }
    }
    wchar_t face[64] = {};
    GetTextFaceW(dc, 64, face);
    EXPECT_GE(dark, metrics.tmAveCharWidth / 2)
        << "the underscore is not inside its line of " << height << " pixels in "
        << utf16_to_utf8(face) << ", ascent " << metrics.tmAscent;
    SelectObject(dc, old_bitmap);
    SelectObject(dc, old_font);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

// Through the test seam, the press of Help writes the Help's window as a dialog of its own.
TEST(Window, TheSeamWritesTheHelpAsADialog) {
  Folder dir, seam;
  write_overflowing_settings(dir);
  // Help twice, each Help closed, then OK to the report.
  write_file(seam / L"answers.txt", "help\nok\nhelp\nok\nok\n");
  _wputenv_s(L"PENMAP_TEST_SEAM", seam.path().c_str());
  std::string help;
  const int status = run_here(dir, &help);
  _wputenv_s(L"PENMAP_TEST_SEAM", L"");
  EXPECT_EQ(status, 6);
  EXPECT_FALSE(help.empty());
  const auto dialogs = seam_dialogs(seam.path());
  ASSERT_EQ(dialogs.size(), 3u);
  expect_overflow_report(dialogs[0]);
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialogs[i], (std::vector<std::string>{"help", std::string(messages::kHelpCaptionUtf8),
                                                    help, "", "1"}));
  }
}

// A working copy a cut-short run of an earlier version left: the run stops with 64, and its
// Help gives the command that puts the drawing back. In the real penmap.exe, at 96 and at
// 144 DPI, the Help's window stands inside the screen's work area, its copy button puts the
// command on the clipboard (as does the user's selection of its line), and the command,
// pasted in cmd, puts the drawing back.
TEST(Window, TheHelpsCommandRunsAsPastedInCmd) {
  for (const DWORD dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    std::optional<ScreenDpi> scaled;
    if (dpi != 96) scaled.emplace(dpi);
    Folder dir;
    const std::string before = crlf_file({"/ 1 2 3 4 5 7 6 7 9"});
    write_file(dir / L"kuv_temp.pt1", before);
    write_file(dir / L"kuv_temp.pt", "half\r\n");
    write_file(dir / L"kuv_temp.txt", "h\r\n");
    empty_clipboard();
    Penmap p(dir, {.seam = false});
    ASSERT_NE(p.form(), nullptr);
    unsigned waits = 0;
    const HWND report = p.click_into_dialog(BUTTON1, &waits);
    ASSERT_NE(report, nullptr);
    PostMessageW(report, WM_COMMAND, MAKEWPARAM(IDHELP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(report, IDHELP)));
    const HWND help = p.dialog_owned_by(report);
    ASSERT_NE(help, nullptr) << "no Help window owned by the report";
    EXPECT_EQ(window_text(help), messages::kHelpCaptionUtf8);
    EXPECT_TRUE(inside(window_rect(help), work_area_of(help)))
        << rect_text(window_rect(help)) << " outside " << rect_text(work_area_of(help));
    const std::string command = "move /y kuv_temp.pt1 kuv_temp.pt";
    const HWND text = GetDlgItem(help, kHelpTextId);
    // Another process's edit: its text by WM_GETTEXT.
    std::wstring buffer(static_cast<std::size_t>(SendMessageW(text, WM_GETTEXTLENGTH, 0, 0)) + 1,
                        L'\0');
    buffer.resize(static_cast<std::size_t>(
        SendMessageW(text, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()))));
    const std::string shown = utf16_to_utf8(buffer);
    EXPECT_NE(shown.find("\r\n    " + command + "\r\n"), std::string::npos) << shown;

    SendMessageW(GetDlgItem(help, kCopyCommandsId), BM_CLICK, 0, 0);
    EXPECT_EQ(clipboard_text(), command);
    empty_clipboard();
    // The user selects the command's line and copies it (Ctrl+C in the edit).
    const std::wstring wide = utf8_to_utf16(shown);
    const std::size_t at = wide.find(utf8_to_utf16(command));
    ASSERT_NE(at, std::wstring::npos);
    SendMessageW(text, EM_SETSEL, at, at + utf8_to_utf16(command).size());
    SendMessageW(text, WM_COPY, 0, 0);
    const std::string pasted = clipboard_text();
    EXPECT_EQ(pasted, command);

    SendMessageW(GetDlgItem(help, IDOK), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(report, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(64));
    EXPECT_EQ(run_in_cmd(dir, pasted), 0u);
    EXPECT_EQ(read_file(dir / L"kuv_temp.pt"), before);
    EXPECT_FALSE(fs::exists(dir / L"kuv_temp.pt1"));
  }
}

}  // namespace
}  // namespace penmap::platform
