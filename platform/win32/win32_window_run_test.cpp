// The real penmap.exe as the user meets it, its ends: a conversion, a close during one, the
// error report and its Help. Runs under Wine on a virtual display (penmap_wine_test.sh); the
// harness is testing/win32_window_harness.h.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "messages/help.h"
#include "messages/version.h"
#include "platform/file_service.h"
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

// With no console, penmap.exe shows --version and --help in a box of their own, before the
// form starts and without touching a file.
TEST(Window, VersionAndHelpInABox) {
  struct Case {
    std::wstring argument;
    std::string text_start;
  } cases[] = {
      {L"--version", "penmap " + std::string(messages::kVersion)},
      {L"--help", "使い方:\n  penmap\n"},
      {L"-h", "使い方:\n  penmap\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16_to_utf8(c.argument));
    Folder dir;
    Penmap p(dir, {.arguments = c.argument});
    EXPECT_EQ(p.form(), nullptr);
    EXPECT_EQ(p.exit_status(), std::optional<DWORD>(0));
    const std::vector<std::vector<std::string>> dialogs = p.dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(dialogs[0].size(), 5u);
    EXPECT_EQ(dialogs[0][1], "penmap");
    EXPECT_TRUE(dialogs[0][2].starts_with(c.text_start)) << dialogs[0][2];
    if (c.argument == L"--version") {
      EXPECT_EQ(dialogs[0][2], c.text_start);
    }
    EXPECT_EQ(dialogs[0][3], "40");  // MB_OK | MB_ICONINFORMATION
    EXPECT_TRUE(contents(dir.path()).empty());
  }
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

// In the real error report, Help opens the explanation in a box of its own, owned by the
// report and modal to it; closing it returns to the report, whose OK ends the program
// with the error's number.
TEST(Window, TheErrorReportsHelpExplainsTheError) {
  Folder dir;
  write_overflowing_settings(dir);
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
  write_overflowing_settings(dir);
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
  expect_overflow_report(dialogs[0]);
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialogs[i],
              (std::vector<std::string>{"message", std::string(messages::kHelpCaptionUtf8), help,
                                        "40", "1"}));
  }
}

}  // namespace
}  // namespace penmap::platform
