#include "platform/win32/help_window.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "messages/desktop.h"
#include "platform/desktop_runtime.h"
#include "platform/win32/fonts.h"
#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

constexpr UINT_PTR kStopTimer = 1;
constexpr int kFontPoints = 10;
constexpr int kColumns = 80;    // half-width cells a line of the edit holds
constexpr int kMostLines = 40;  // shown at once; the rest scrolls
constexpr int kButtons[] = {kCopyCommandsId, kCopyAllId, IDOK};

// What the window keeps while it is open.
struct HelpState {
  const HelpWindowText* help = nullptr;
  HWND text = nullptr;
  HWND buttons[3] = {};
  UniqueFont font;
  int dpi = 96;
  int line_height = 0, cell_width = 0, button_height = 0;
};

int text_width(HWND window, HFONT font, const std::wstring& text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

// The edit's frame and scroll bar around its text, at the window's DPI.
int edit_chrome_width(const HelpState& s) {
  return 2 * GetSystemMetricsForDpi(SM_CXEDGE, s.dpi) +
         GetSystemMetricsForDpi(SM_CXVSCROLL, s.dpi) + 2 * s.cell_width;
}

// Places the controls in the client area: the text above, the buttons in a row below it.
void lay_out(HWND window, const HelpState& s) {
  RECT client{};
  GetClientRect(window, &client);
  const int margin = scaled(11, s.dpi), gap = scaled(7, s.dpi);
  const int bottom = client.bottom - margin - s.button_height;
  SetWindowPos(s.text, nullptr, margin, margin, std::max(0L, client.right - 2 * margin),
               std::max(0, bottom - gap - margin), SWP_NOZORDER | SWP_NOACTIVATE);
  int x = margin;
  for (int i = 0; i < 3; ++i) {
    wchar_t label[64] = {};
    GetWindowTextW(s.buttons[i], label, 64);
    const int width = std::max(scaled(88, s.dpi),
                               text_width(window, s.font.get(), label) + 2 * scaled(12, s.dpi));
    // The copy buttons from the left, Close at the right.
    const int left = i == 2 ? std::max(x, static_cast<int>(client.right) - margin - width) : x;
    SetWindowPos(s.buttons[i], nullptr, left, bottom, width, s.button_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    x = left + width + gap;
  }
}

// Fonts and sizes at dpi.
void apply_dpi(HWND window, HelpState& s, int dpi) {
  s.dpi = dpi;
  s.font = make_help_font(dpi);
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, s.font.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  s.line_height = metrics.tmHeight;
  s.cell_width = metrics.tmAveCharWidth;
  s.button_height = std::max(scaled(23, dpi), static_cast<int>(metrics.tmHeight) + scaled(10, dpi));
  SendMessageW(s.text, WM_SETFONT, reinterpret_cast<WPARAM>(s.font.get()), TRUE);
  for (const HWND button : s.buttons) {
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(s.font.get()), TRUE);
  }
}

// The window's frame for its text: 80 cells wide and as many lines high as the text takes
// (at most kMostLines), inside the work area of the owner's monitor, over the owner.
RECT frame_for_text(HWND window, HelpState& s, HWND owner) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : window, MONITOR_DEFAULTTONEAREST),
                  &monitor);
  const RECT& work = monitor.rcWork;
  RECT chrome{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&chrome, style, FALSE, ex_style, static_cast<UINT>(s.dpi));
  const int margin = scaled(11, s.dpi), gap = scaled(7, s.dpi);
  const int frame_w = chrome.right - chrome.left, frame_h = chrome.bottom - chrome.top;
  const int width = std::min(kColumns * s.cell_width + edit_chrome_width(s) + 2 * margin + frame_w,
                             static_cast<int>(work.right - work.left));
  // The lines the text takes at that width, wrapped as the edit wraps them.
  SetWindowPos(window, nullptr, 0, 0, width, scaled(400, s.dpi),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  lay_out(window, s);
  const int lines =
      std::clamp(static_cast<int>(SendMessageW(s.text, EM_GETLINECOUNT, 0, 0)), 1, kMostLines);
  const int text_h =
      lines * s.line_height + 2 * GetSystemMetricsForDpi(SM_CYEDGE, s.dpi) + scaled(4, s.dpi);
  const int height = std::min(text_h + gap + s.button_height + 2 * margin + frame_h,
                              static_cast<int>(work.bottom - work.top));
  RECT over{};
  GetWindowRect(owner != nullptr ? owner : window, &over);
  const ScreenRect placed = kept_inside(
      {(over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2, width, height},
      {work.left, work.top, work.right - work.left, work.bottom - work.top});
  return {placed.left, placed.top, placed.left + placed.width, placed.top + placed.height};
}

HWND add_child(HWND window, const wchar_t* window_class, const std::wstring& text, DWORD style,
               int id, DWORD ex_style = 0) {
  return CreateWindowExW(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                         0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

void start(HWND window, HelpState& s) {
  const HelpWindowText& help = *s.help;
  SetWindowTextW(window, help.caption.c_str());
  s.text = add_child(window, L"EDIT", help.text,
                     WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                     kHelpTextId, WS_EX_CLIENTEDGE);
  const std::wstring labels[] = {cp932_to_shown(messages::kHelpCopyCommands),
                                 cp932_to_shown(messages::kHelpCopyAll),
                                 cp932_to_shown(messages::kHelpClose)};
  for (int i = 0; i < 3; ++i) {
    s.buttons[i] = add_child(window, L"BUTTON", labels[i],
                             WS_TABSTOP | (kButtons[i] == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                             kButtons[i]);
  }
  EnableWindow(s.buttons[0], !help.commands.empty());
  apply_dpi(window, s, static_cast<int>(GetDpiForWindow(window)));
  const HWND owner = GetWindow(window, GW_OWNER);
  const RECT frame = frame_for_text(window, s, owner);
  SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  lay_out(window, s);
  SetTimer(window, kStopTimer, static_cast<UINT>(DesktopRuntime::kWakeInterval.count()), nullptr);
  SetFocus(s.text);
  SendMessageW(s.text, EM_SETSEL, 0, 0);  // the dialog manager would select it all
}

INT_PTR CALLBACK procedure(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<HelpState*>(GetWindowLongPtrW(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(window, DWLP_USER, lp);
      start(window, *reinterpret_cast<HelpState*>(lp));
      return FALSE;  // the focus is set
    case WM_SIZE:
      if (s != nullptr && s->text != nullptr) lay_out(window, *s);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (s != nullptr && s->text != nullptr) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize = {scaled(360, s->dpi), scaled(200, s->dpi)};
      }
      return TRUE;
    case WM_DPICHANGED:
      if (s != nullptr) {
        apply_dpi(window, *s, HIWORD(wp));
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // The read-only text on the background of a text the user reads, not of the dialog.
      if (reinterpret_cast<HWND>(lp) == (s != nullptr ? s->text : nullptr)) {
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      }
      return FALSE;
    case WM_TIMER:
      if (wp == kStopTimer && Runtime::stop_requested()) EndDialog(window, IDCANCEL);
      return TRUE;
    case WM_COMMAND:
      if (s == nullptr) return FALSE;
      switch (LOWORD(wp)) {
        case kCopyCommandsId:
          put_on_clipboard(window, s->help->commands);
          return TRUE;
        case kCopyAllId:
          put_on_clipboard(window, s->help->text);
          return TRUE;
        case IDOK:
        case IDCANCEL:
          KillTimer(window, kStopTimer);
          EndDialog(window, LOWORD(wp));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// A dialog template of no controls (they are made at its start, sized to the DPI) with the
// frame of a window the user may size. Its words are aligned as the template needs.
std::vector<WORD> dialog_template() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);  // no menu, class, title
  DLGTEMPLATE header{};
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
  std::memcpy(words.data(), &header, sizeof header);
  return words;
}

}  // namespace

namespace {

UniqueFont help_font_of_height(int pixels) {
  return UniqueFont(CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                FIXED_PITCH | FF_MODERN, L"MS Gothic"));
}

// True when font draws an underscore inside the line it stands on: an edit paints each line
// over the one before it, so what a font draws below its line is lost.
bool underscore_shows(HFONT font) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old_font = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int width = std::max(1L, metrics.tmAveCharWidth), height = std::max(1L, metrics.tmHeight);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool shows = false;
  if (bitmap != nullptr) {
    const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const RECT line{0, 0, width, height};
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &line, L"_", 1, nullptr);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < width * height && !shows; ++i) shows = (pixels[i] & 0xff) < 128;
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
  }
  SelectObject(dc, old_font);
  DeleteDC(dc);
  return shows;
}

}  // namespace

// The fixed-width face every Japanese Windows has; without it Windows picks a fixed-pitch
// font of the character set, which holds the Japanese characters. Some faces draw the
// underscore below their line at some sizes (IPAGothic at 20 pixels): the nearest size at
// which it shows is taken.
UniqueFont make_help_font(int dpi) {
  const int wanted = MulDiv(kFontPoints, dpi, 72);
  for (const int step : {0, -1, 1, -2, 2, -3, 3}) {
    UniqueFont font = help_font_of_height(wanted + step);
    if (underscore_shows(font.get())) return font;
  }
  return help_font_of_height(wanted);
}

void show_help_window(HWND owner, const HelpWindowText& help) {
  HelpState state;
  state.help = &help;
  const std::vector<WORD> words = dialog_template();
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                          reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner, &procedure,
                          reinterpret_cast<LPARAM>(&state));
}

bool put_on_clipboard(HWND owner, const std::wstring& text) {
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 20 && !(open = OpenClipboard(owner) != FALSE); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!open) return false;
  bool put = false;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (EmptyClipboard()) {
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* p = GlobalLock(memory)) {
        std::memcpy(p, text.c_str(), bytes);
        GlobalUnlock(memory);
        put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!put) GlobalFree(memory);  // the clipboard owns it once it is set
    }
  }
  CloseClipboard();
  return put;
}

}  // namespace penmap::platform
