// The real penmap.exe as the user meets it, its ends: a conversion, a close during one, the
// texts it tells before its form (the error report and its Help: win32_error_report_test.cpp).
// Runs under Wine on a virtual display (penmap_wine_test.sh); the harness is
// testing/win32_window_harness.h.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "messages/version.h"
#include "platform/win32/wide.h"
#include "testing/win32_window_harness.h"

namespace penmap::platform {
namespace {

using namespace window_test;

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
  // colour 7 takes width 1 with the default pairs; some 30 pieces of a mebibyte, so that the
  // run is still on them when the close comes, also with the pieces read on a thread of their
  // own
  std::string drawing, converted;
  for (int i = 0; i < 1500000; ++i) {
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
        // The drawing was converted before the close came: the run had ended (0), or the
        // close ended it at a later step (4), the header whole either way.
        EXPECT_TRUE(status == std::optional<DWORD>(0) || status == std::optional<DWORD>(4));
        const std::string header = read_file(dir / L"kuv_temp.txt");
        EXPECT_TRUE(header == "h\r\n" || header == "hd\r\n\x1a") << header;
        if (status == std::optional<DWORD>(0)) {
          EXPECT_EQ(header, "hd\r\n\x1a");
        }
        continue;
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

}  // namespace
}  // namespace penmap::platform
