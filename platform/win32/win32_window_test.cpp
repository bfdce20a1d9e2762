// The real penmap.exe as the user meets it, the form as it stands: its layout, its start,
// its icon, its overview and its dialogs, at 96 and 144 DPI and on the screen. Runs under
// Wine on a virtual display (penmap_wine_test.sh); the harness is testing/win32_window_harness.h.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "messages/desktop.h"
#include "messages/runtime.h"
#include "platform/icon.h"
#include "platform/win32/wide.h"
#include "testing/win32_window_harness.h"

namespace penmap::platform {
namespace {

using namespace window_test;

const std::string kDefName = "標準色太.def";
const std::string kCaption = "Ku-JW(etc)線太-線色変換" + std::string(44, ' ') + "2004/06";
const std::string kOverviewPairs =
    "    7 --  1           3 --  2           2 --  3           1 --  4";

struct ExpectedControl {
  const char* text;
  const char* window_class;
  LONG kind_style;
  bool tab_stop, group;
  RECT rect;  // left, top, width, height at 96 DPI
};
const ExpectedControl kControls[] = {
    {.text = "JW(色)->Ku(太)",
     .window_class = "Button",
     .kind_style = BS_AUTORADIOBUTTON,
     .tab_stop = true,
     .group = true,
     .rect = {33, 11, 143, 22}},
    {.text = "Ku(太)->JW(色)",
     .window_class = "Button",
     .kind_style = BS_AUTORADIOBUTTON,
     .tab_stop = true,
     .group = false,
     .rect = {198, 11, 143, 22}},
    {.text = "変換",
     .window_class = "Button",
     .kind_style = BS_PUSHBUTTON,
     .tab_stop = true,
     .group = true,
     .rect = {341, 11, 99, 55}},
    {.text = "設定ファイル(*.def)変更",
     .window_class = "Button",
     .kind_style = BS_PUSHBUTTON,
     .tab_stop = true,
     .group = false,
     .rect = {11, 44, 297, 22}},
    {.text = "",
     .window_class = "Static",
     .kind_style = SS_LEFT,
     .tab_stop = false,
     .group = false,
     .rect = {11, 77, 528, 22}},
    {.text = "設定確認",
     .window_class = "Button",
     .kind_style = BS_PUSHBUTTON,
     .tab_stop = true,
     .group = false,
     .rect = {451, 11, 88, 55}},
};

// The text font's characters fit their cells: the header's 68 bytes stand whole inside, a
// cell in from the left edge.
void expect_font_fits(const Penmap& p) {
  const auto [cell_width, row_height] = p.text_cell();
  const auto [glyph_width, line_height] = p.text_cell(true);
  EXPECT_GT(glyph_width, 0);
  EXPECT_LE(glyph_width, cell_width);
  EXPECT_LE(line_height, row_height);
  EXPECT_LE(69 * cell_width, p.client_rect().right);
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
  ASSERT_EQ(p.text_cell(), std::make_pair(8, 18)) << "not at 96 DPI";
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
  EXPECT_EQ(p.close(), std::optional<DWORD>(0));
  EXPECT_EQ(p.dialogs(), (std::vector<std::vector<std::string>>{}));
}

// Started minimized (a shortcut set to "Minimized", start /min), the form starts minimized.
TEST(Window, ShownInTheWindowStateItWasStartedWith) {
  Folder dir;
  Penmap p(dir, {.show = SW_SHOWMINNOACTIVE});
  ASSERT_NE(p.form(), nullptr);
  p.wait_idle();
  EXPECT_TRUE(IsIconic(p.form()));
  EXPECT_NE(GetWindowLongW(p.form(), GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(p.close(), std::optional<DWORD>(0));
}

// The icon resource is the shared icon: blue J and red K on white.
TEST(Window, IconIsTheToolsIcon) {
  const HMODULE exe = LoadLibraryExW(penmap_exe().c_str(), nullptr,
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
    std::string label = kDefName;  // TEXT1 (UTF-8)
  } cases[] = {
      {"first start", "", false},
      {"direction 2", crlf_file({sjis(kDefName), " 2 "}), true},
      // The choice, with the note that it could not be read.
      {"deleted file", crlf_file({"gone.def", " 1 "}), false, "gone.def（読めません）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    if (!c.settings.empty()) write_file(dir / L"Penmap.cfg", c.settings);
    Penmap p(dir);
    ASSERT_NE(p.form(), nullptr);
    p.wait_idle();
    EXPECT_EQ(window_text(p.control(TEXT1)), c.label);
    EXPECT_EQ(p.checked(RADIO1), !c.radio2);
    EXPECT_EQ(p.checked(RADIO2), c.radio2);
    EXPECT_EQ(p.close(), std::optional<DWORD>(0));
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
  EXPECT_EQ(p.text_cell(), std::make_pair(8, 18));
  expect_font_fits(p);
  const auto dialogs = p.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], (std::vector<std::string>{"message", "有効な設定一覧", "御確認ください",
                                                  "30", "1"}));  // MB_OK | MB_ICONEXCLAMATION
  EXPECT_EQ(p.close(), std::optional<DWORD>(0));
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
    Penmap p(dir, {.answers = {c.file.empty() ? "cancel" : "choose\t" + chosen_utf8}});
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
    EXPECT_EQ(p.close(), std::optional<DWORD>(0));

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

// The real dialogs of Windows: owned by the form, which waits for them, with their titles.
// The overview's message box has its text and a single OK button; the file-open dialog has
// the one filter, a file typed into its name box and opened is taken, a cancel changes
// nothing, and the current directory is the start-up folder again afterwards.
TEST(Window, TheDialogsAreRealAndModal) {
  constexpr int kNameBox = 0x47c, kFileTypes = 0x470;  // cmb13, cmb1 of the file dialog
  // The file a case chooses, and whether it is taken.
  struct Chosen {
    fs::path path;
    bool taken = false;
  };
  struct Case {
    const char* name;
    int button;
    const char* title;
    // Looks at the dialog and answers it, as the user would.
    std::function<void(HWND box, Chosen& chosen)> answer;
  };
  const auto answer_file_dialog = [](bool open) {
    return [open](HWND box, Chosen& chosen) {
      // The name box is the edit inside the combo box cmb13. (Wine takes the "*.def" it is
      // given for a filter and leaves the box empty; what it is given the seam's test checks.)
      const HWND name_box =
          FindWindowExW(FindWindowExW(GetDlgItem(box, kNameBox), nullptr, L"ComboBox", nullptr),
                        nullptr, L"Edit", nullptr);
      ASSERT_NE(name_box, nullptr);
      EXPECT_EQ(SendDlgItemMessageW(box, kFileTypes, CB_GETCOUNT, 0, 0), 1);  // one filter
      if (open) SetWindowTextW(name_box, chosen.path.c_str());
      chosen.taken = open;
      SendMessageW(GetDlgItem(box, open ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
    };
  };
  const Case cases[] = {
      {"the overview's message box", BUTTON3, "有効な設定一覧",
       [](HWND box, Chosen&) {
         EXPECT_EQ(window_text(GetDlgItem(box, 0xffff)), "御確認ください");
         const HWND ok = GetDlgItem(box, IDOK);
         ASSERT_NE(ok, nullptr);
         EXPECT_TRUE(IsWindowVisible(ok));
         for (int other : {IDCANCEL, IDYES, IDNO, IDHELP}) {
           const HWND button = GetDlgItem(box, other);
           EXPECT_TRUE(button == nullptr || !IsWindowVisible(button)) << other;
         }
         SendMessageW(ok, BM_CLICK, 0, 0);
       }},
      {"the file dialog, cancelled", BUTTON2, "色－太さ変換定義ファイル指定",
       answer_file_dialog(false)},
      {"the file dialog, a file opened", BUTTON2, "色－太さ変換定義ファイル指定",
       answer_file_dialog(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    fs::create_directories(dir / L"defs");
    Chosen chosen{.path = dir / L"defs" / L"mine.def"};
    write_file(chosen.path, "9 4\r\n");
    Penmap p(dir, {.seam = false});
    ASSERT_NE(p.form(), nullptr);
    unsigned n = 0;
    const HWND box = p.click_into_dialog(c.button, &n);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(window_text(box), c.title);
    EXPECT_FALSE(IsWindowEnabled(p.form()));
    c.answer(box, chosen);
    p.wait_idle(n + 1);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(IsWindowEnabled(p.form()));
    const std::string path = utf16_to_utf8(chosen.path.wstring());
    EXPECT_EQ(window_text(p.control(TEXT1)), chosen.taken ? path : kDefName);
    EXPECT_EQ(read_file(dir / L"Penmap.cfg"),
              crlf_file({chosen.taken ? sjis(path) : sjis(kDefName), " 1 "}));
    EXPECT_FALSE(fs::exists(dir / L"defs" / L"Penmap.cfg"));
    EXPECT_EQ(p.close(), std::optional<DWORD>(0));
  }
}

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
  // The cell before the text area's first column: the margin.
  const RECT margin{client.left, client.top + 6 * 18, client.left + 8, client.top + 9 * 18};
  bool painted = false;
  std::string seen;
  for (int attempt = 0; attempt < 50 && !painted; ++attempt) {
    const std::optional<Screen> screen = Screen::take();
    ASSERT_TRUE(screen.has_value());
    const auto [white, dark] = screen->white_and_dark(client);
    const auto [row_white, row_dark] = screen->white_and_dark(printed);
    const auto [empty_white, empty_dark] = screen->white_and_dark(empty);
    const auto [margin_white, margin_dark] = screen->white_and_dark(margin);
    const int total =
        static_cast<int>((client.right - client.left) / 2 * (client.bottom - client.top) / 2);
    seen = "white " + std::to_string(white) + " dark " + std::to_string(dark) + " of " +
           std::to_string(total) + "; printed rows dark " + std::to_string(row_dark) +
           "; empty rows dark " + std::to_string(empty_dark) + "; margin dark " +
           std::to_string(margin_dark);
    painted = white * 2 >= total && row_dark >= 50 && empty_dark == 0 && margin_dark == 0;
    if (!painted) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(painted) << seen;
  EXPECT_EQ(p.close(), std::optional<DWORD>(0));
}

TEST(Window, At144DpiTheFormIsScaledOneAndAHalfTimes) {
  RECT client96{}, frame96{};
  {
    Folder dir;
    Penmap p(dir);
    ASSERT_NE(p.form(), nullptr);
    p.wait_idle();
    ASSERT_EQ(p.text_cell(), std::make_pair(8, 18)) << "not at 96 DPI";
    client96 = p.client_rect();
    frame96 = window_rect(p.form());
    EXPECT_EQ(p.close(), std::optional<DWORD>(0));
  }
  ScreenDpi dpi(144);
  Folder dir;
  Penmap p(dir);
  ASSERT_NE(p.form(), nullptr);
  p.click(BUTTON3);
  ASSERT_EQ(p.text_cell(), std::make_pair(12, 27)) << "not at 144 DPI";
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
  EXPECT_EQ(p.close(), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace penmap::platform
