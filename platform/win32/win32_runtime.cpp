#include "platform/win32/win32_runtime.h"

#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "messages/runtime.h"
#include "platform/cp932.h"
#include "platform/icon.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

constexpr wchar_t kClassName[] = L"PenmapForm";
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;
// The text area's rows paint around the controls that stand on them, never over them.
constexpr DWORD kFormPaintStyle = WS_CLIPCHILDREN;
constexpr int kIconResource = 1;  // penmap.rc
constexpr int kRowHeight = 18;    // pixels per text row at 96 DPI
constexpr int kCellWidth = 8;     // pixels per half-width cell at 96 DPI
constexpr auto kWakeInterval = std::chrono::milliseconds(100);

struct GdiDeleter {
  void operator()(void* object) const {
    if (object != nullptr) DeleteObject(static_cast<HGDIOBJ>(object));
  }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiDeleter>;

// A device context of the screen, given back when it goes.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

COLORREF colour(int index) {
  const std::uint32_t rgb = palette_rgb(index);
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

std::wstring face_of(const FontRequest& request) { return utf8_to_utf16(request.face); }

// The width of a half-width cell and the height of a line in the font.
struct FontCell {
  int width = 0, height = 0;
};
FontCell measure(HFONT font) {
  ScreenDc dc;
  const HGDIOBJ old = SelectObject(dc.get(), font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  SIZE zero{};
  GetTextExtentPoint32W(dc.get(), L"0", 1, &zero);
  SelectObject(dc.get(), old);
  return {static_cast<int>(zero.cx), static_cast<int>(metrics.tmHeight)};
}

// The text area's font: the face asked for at the row height; when Windows gives one whose
// half-width characters are wider than a cell, the same face narrowed to the cell, then
// smaller, until the characters fit their cells and rows.
UniqueFont make_text_font(const FontRequest& request, int dpi, FontCell* fitted) {
  const std::wstring face = face_of(request);
  const int row = scaled(kRowHeight, dpi), cell = scaled(kCellWidth, dpi);
  const BYTE charset = request.shift_jis ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  auto create = [&](int height, int width) {
    return UniqueFont(CreateFontW(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  FIXED_PITCH | FF_MODERN, face.c_str()));
  };
  const int wanted = request.height_px > 0 ? scaled(request.height_px, dpi) : row;
  UniqueFont font = create(wanted, 0);
  FontCell got = measure(font.get());
  if (got.width > cell) {
    font = create(wanted, cell);
    got = measure(font.get());
  }
  for (int height = wanted - 1; (got.width > cell || got.height > row) && height >= 6; --height) {
    font = create(height, got.width > cell ? cell : 0);
    got = measure(font.get());
  }
  *fitted = got;
  return font;
}

// True when the font has a glyph for every character of text.
bool shows(HFONT font, const std::wstring& text) {
  if (text.empty()) return true;
  ScreenDc dc;
  const HGDIOBJ old = SelectObject(dc.get(), font);
  std::vector<WORD> glyphs(text.size());
  const DWORD n = GetGlyphIndicesW(dc.get(), text.c_str(), static_cast<int>(text.size()),
                                   glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc.get(), old);
  return n != GDI_ERROR && std::find(glyphs.begin(), glyphs.end(), 0xffff) == glyphs.end();
}

// The controls' font. When the face with the character set asked for has no glyphs for
// the controls' Japanese texts (FixedSys outside Japanese Windows), the same face with the
// Shift-JIS character set, for which Windows gives a font that has them.
UniqueFont make_control_font(const FontRequest& request, int dpi, const std::wstring& texts) {
  const std::wstring face = face_of(request);
  const int height =
      request.height_px > 0 ? -scaled(request.height_px, dpi) : -MulDiv(request.points, dpi, 72);
  auto create = [&](BYTE charset) {
    return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  };
  UniqueFont font = create(request.shift_jis ? SHIFTJIS_CHARSET : DEFAULT_CHARSET);
  if (!request.shift_jis && !shows(font.get(), texts)) font = create(SHIFTJIS_CHARSET);
  return font;
}

// For the seam's record: a field on one line.
std::string escaped(std::wstring_view text) {
  std::string out;
  for (char c : utf16_to_utf8(text)) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::filesystem::path> seam_folder() {
  const wchar_t* folder = _wgetenv(L"PENMAP_TEST_SEAM");
  if (folder == nullptr || *folder == L'\0') return std::nullopt;
  return std::filesystem::path(folder);
}

std::wstring current_directory() {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(out.size()), out.data());
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(n);
  }
}

}  // namespace

std::string program_file_stem() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "penmap";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::wstring stem = std::filesystem::path(path).stem().wstring();
  std::optional<std::string> bytes = cp932_of_wide(stem);
  return bytes && !bytes->empty() ? *bytes : std::string("penmap");
}

struct Win32Runtime::Window {
  explicit Window(Win32Runtime& runtime) : rt(runtime) {}

  Win32Runtime& rt;
  FormDescription form;
  HWND handle = nullptr;
  std::vector<HWND> controls;  // in the form's creation order
  UniqueFont control_font, text_font;
  UniqueBrush background;
  HICON icon = nullptr, small_icon = nullptr;  // shared resource icons: never destroyed
  int dpi = 96;
  int row_height = kRowHeight, cell_width = kCellWidth, text_top = 0;
  FontCell text_glyphs;                 // what the text font's characters take
  std::vector<std::string> shown_rows;  // the rows as last sent for painting
  unsigned long long version = ~0ull;
  UINT wait_count_message = RegisterWindowMessageW(kWaitCountMessage);
  UINT text_cell_message = RegisterWindowMessageW(kTextCellMessage);
  std::optional<std::filesystem::path> seam = seam_folder();
  int dialogs = 0;  // dialogs met by the seam

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  LRESULT handle_message(UINT message, WPARAM wp, LPARAM lp);

  // The outer frame for the form's size at 96 DPI, with its client area scaled to dpi.
  RECT frame_for(int for_dpi) const {
    RECT at96{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&at96, kFormStyle, FALSE, 0, 96);
    const int client_w = form.width - (at96.right - at96.left);
    const int client_h = form.height - (at96.bottom - at96.top);
    RECT r{0, 0, scaled(client_w, for_dpi), scaled(client_h, for_dpi)};
    AdjustWindowRectExForDpi(&r, kFormStyle, FALSE, 0, for_dpi);
    const int left = scaled(form.left, for_dpi), top = scaled(form.top, for_dpi);
    return {left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
  }

  // Fonts, control positions and cell sizes for a DPI.
  void apply_dpi(int new_dpi) {
    dpi = new_dpi;
    row_height = scaled(kRowHeight, dpi);
    cell_width = scaled(kCellWidth, dpi);
    text_font = make_text_font(form.text_font, dpi, &text_glyphs);
    text_top = std::max(0, (row_height - text_glyphs.height) / 2);
    std::wstring texts;
    for (const ControlDescription& d : form.controls) {
      for (wchar_t c : cp932_to_shown(d.text)) {
        if (c > 0x7f) texts += c;
      }
    }
    control_font = make_control_font(form.control_font, dpi, texts);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const ControlDescription& d = form.controls[i];
      SetWindowPos(controls[i], nullptr, scaled(d.left, dpi), scaled(d.top, dpi),
                   scaled(d.width, dpi), scaled(d.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageW(controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(control_font.get()), TRUE);
    }
    InvalidateRect(handle, nullptr, TRUE);
  }

  void paint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(handle, &ps);
    RECT client;
    GetClientRect(handle, &client);
    const TextArea& area = rt.text_area();
    const HGDIOBJ old = SelectObject(dc, text_font.get());
    SetTextColor(dc, colour(form.text_foreground));
    SetBkColor(dc, colour(form.text_background));
    SetBkMode(dc, OPAQUE);
    const int first = std::max(0, static_cast<int>(ps.rcPaint.top) / row_height);
    const int last = std::min(area.rows() - 1, static_cast<int>(ps.rcPaint.bottom) / row_height);
    std::vector<INT> dx;
    for (int r = first; r <= last; ++r) {
      const RECT row{0, r * row_height,
                     std::max(client.right, static_cast<LONG>(area.columns() * cell_width)),
                     (r + 1) * row_height};
      if (!RectVisible(dc, &row)) continue;  // only the rows that changed or were uncovered
      RowText text;
      try {
        text = row_text(area.row(r));
      } catch (const Error&) {
        // Without the code page conversion nothing can be shown; the program itself goes on.
      }
      dx.assign(text.cells.begin(), text.cells.end());
      for (INT& d : dx) d *= cell_width;
      ExtTextOutW(dc, 0, row.top + text_top, ETO_OPAQUE | ETO_CLIPPED, &row, text.text.c_str(),
                  static_cast<UINT>(text.text.size()), dx.empty() ? nullptr : dx.data());
    }
    // Below the text area: the form's background.
    RECT below = client;
    below.top = area.rows() * row_height;
    if (below.top < below.bottom) FillRect(dc, &below, background.get());
    SelectObject(dc, old);
    EndPaint(handle, &ps);
  }

  // Sends the rows that changed since the last call, and only those, for painting.
  void refresh_text() {
    const TextArea& area = rt.text_area();
    if (area.version() == version) return;
    version = area.version();
    shown_rows.resize(static_cast<std::size_t>(area.rows()));
    RECT client;
    GetClientRect(handle, &client);
    for (int r = 0; r < area.rows(); ++r) {
      std::string& shown_row = shown_rows[static_cast<std::size_t>(r)];
      const std::string_view now = area.row(r);
      if (shown_row == now) continue;
      shown_row.assign(now);
      const RECT row{0, r * row_height, client.right, (r + 1) * row_height};
      InvalidateRect(handle, &row, FALSE);
    }
  }

  // The seam's answer to the next dialog, after recording it.
  std::string seam_meet(const std::string& record) {
    {
      std::ofstream log(*seam / L"dialogs.txt", std::ios::binary | std::ios::app);
      log << record << "\n";
    }
    std::ifstream answers(*seam / L"answers.txt", std::ios::binary);
    std::string line;
    bool found = false;
    for (int i = 0; i <= dialogs && std::getline(answers, line); ++i) found = i == dialogs;
    ++dialogs;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return found ? line : std::string();
  }

  void seam_write_text() {
    const TextArea& area = rt.text_area();
    std::ofstream out(*seam / L"text.txt", std::ios::binary | std::ios::trunc);
    for (int r = 0; r < area.rows(); ++r) out << area.row(r) << "\r\n";
  }

  void message(const std::wstring& caption, const std::wstring& text, UINT flags) {
    if (seam) {
      std::ostringstream record;
      record << "message\t" << escaped(caption) << "\t" << escaped(text) << "\t" << std::hex
             << flags << "\t" << (handle != nullptr ? 1 : 0);
      seam_meet(record.str());
      return;
    }
    MessageBoxW(handle, text.c_str(), caption.c_str(), flags);
  }

  // GetOpenFileNameW, or the seam's answer to it (which, like the dialog, may move the
  // current directory to the chosen file's folder).
  bool open_file_name(OPENFILENAMEW& ofn) {
    if (!seam) return GetOpenFileNameW(&ofn) != FALSE;
    std::wstring filter;
    for (const wchar_t* p = ofn.lpstrFilter; *p != L'\0'; p += std::wcslen(p) + 1) {
      filter += std::wstring(p) + L"|";
    }
    std::ostringstream record;
    record << "file\t" << escaped(ofn.lpstrTitle) << "\t" << escaped(filter) << "\t"
           << escaped(ofn.lpstrFile) << "\t" << escaped(ofn.lpstrInitialDir) << "\t" << std::hex
           << ofn.Flags << "\t" << (ofn.hwndOwner == handle && handle != nullptr ? 1 : 0);
    const std::string answer = seam_meet(record.str());
    constexpr std::string_view kChoose = "choose\t";
    if (answer.rfind(kChoose, 0) != 0) return false;
    const std::wstring path = utf8_to_utf16(answer.substr(kChoose.size()));
    if (path.size() >= ofn.nMaxFile) return false;
    std::copy(path.begin(), path.end(), ofn.lpstrFile);
    ofn.lpstrFile[path.size()] = L'\0';
    SetCurrentDirectoryW(std::filesystem::path(path).parent_path().c_str());
    return true;
  }
};

LRESULT CALLBACK Win32Runtime::Window::procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<Window*>(create->lpCreateParams);
    self->handle = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->handle != hwnd) return DefWindowProcW(hwnd, message, wp, lp);
  return self->handle_message(message, wp, lp);
}

LRESULT Win32Runtime::Window::handle_message(UINT message, WPARAM wp, LPARAM lp) {
  if (message == wait_count_message) return rt.waiting_ ? rt.waits_ : 0;
  if (message == text_cell_message) {
    return wp == 0 ? MAKELRESULT(cell_width, row_height)
                   : MAKELRESULT(text_glyphs.width, text_glyphs.height);
  }
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      const int index = id - kFirstControlId;
      if (lp != 0 && index >= 0 && index < static_cast<int>(controls.size()) &&
          (code == BN_CLICKED || code == STN_DBLCLK)) {
        rt.clicked(static_cast<std::size_t>(index), code == STN_DBLCLK);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colour(0));
      SetBkColor(dc, colour(form.background));
      return reinterpret_cast<LRESULT>(background.get());
    }
    case WM_ERASEBKGND: {
      // The rows of the text area paint themselves; the rest is the form's background.
      RECT client;
      GetClientRect(handle, &client);
      client.top = rt.text_area().rows() * row_height;
      if (client.top < client.bottom)
        FillRect(reinterpret_cast<HDC>(wp), &client, background.get());
      return 1;
    }
    case WM_PAINT:
      paint();
      return 0;
    case WM_CLOSE:
      // Ends the program: in the event wait at once, in a handler at its next statement.
      rt.mark_closed();
      rt.woken_ = true;
      return 0;
    case WM_QUERYENDSESSION:
      // Windows ends the session (log-off, shut-down): as a close of the window. A handler
      // that runs (a conversion) must first reach its next statement and the end path that
      // puts its files back, so the session is asked to wait for it.
      rt.mark_closed();
      rt.woken_ = true;
      return rt.handler_running() ? FALSE : TRUE;
    case WM_DPICHANGED: {
      apply_dpi(HIWORD(wp));
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(handle, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_HELP:
      // The error report's Help button: there is no help to show.
      return TRUE;
    default:
      return DefWindowProcW(handle, message, wp, lp);
  }
}

Win32Runtime::Win32Runtime(std::string program_name) : Runtime(std::move(program_name)) {
  if (const char* name = std::getenv("PENMAP_AUTOCLICK")) autoclick_ = name;
}

Win32Runtime::~Win32Runtime() {
  if (window_ && window_->handle != nullptr) DestroyWindow(window_->handle);
}

void Win32Runtime::show_form(const FormDescription& form) {
  const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  window_ = std::make_unique<Window>(*this);
  Window& w = *window_;
  w.form = form;
  w.background.reset(CreateSolidBrush(colour(form.background)));

  w.icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0,
                                         0, LR_DEFAULTSIZE | LR_SHARED));
  w.small_icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Window::procedure;
  wc.hInstance = instance;
  wc.hIcon = w.icon;
  wc.hIconSm = w.small_icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when a form was shown before

  const int dpi = static_cast<int>(GetDpiForSystem());
  const RECT frame = w.frame_for(dpi);
  const std::wstring caption = cp932_to_shown(form.caption);
  CreateWindowExW(0, kClassName, caption.c_str(), kFormStyle | kFormPaintStyle, frame.left,
                  frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                  instance, &w);
  if (w.handle == nullptr) throw Error(err::kOutOfMemory);
  SetWindowTextW(w.handle, caption.c_str());

  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const ControlDescription& d = form.controls[i];
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (d.tab_stop) style |= WS_TABSTOP;
    if (d.group_start) style |= WS_GROUP;
    const wchar_t* window_class = L"BUTTON";
    switch (d.kind) {
      case ControlKind::kOption:
        style |= BS_AUTORADIOBUTTON;
        break;
      case ControlKind::kButton:
        style |= BS_PUSHBUTTON;
        break;
      case ControlKind::kLabel:
        // SS_NOPREFIX: a path with "&" in it shows as it is.
        window_class = L"STATIC";
        style |= SS_LEFT | SS_NOTIFY | SS_NOPREFIX | SS_CENTERIMAGE;
        if (d.bordered) style |= WS_BORDER;
        break;
    }
    const HWND control = CreateWindowExW(
        0, window_class, cp932_to_shown(d.text).c_str(), style, d.left, d.top, d.width, d.height,
        w.handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance,
        nullptr);
    if (control == nullptr) throw Error(err::kOutOfMemory);
    w.controls.push_back(control);
  }
  w.apply_dpi(static_cast<int>(GetDpiForWindow(w.handle)));
  const RECT placed = w.frame_for(w.dpi);
  SetWindowPos(w.handle, nullptr, placed.left, placed.top, placed.right - placed.left,
               placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
  show_option_states();
  // The window state the process was started with, taken from the start-up information
  // itself: not every Windows applies it to SW_SHOWDEFAULT (Wine does not).
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  ShowWindow(w.handle,
             (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT);
  UpdateWindow(w.handle);
}

void Win32Runtime::clicked(std::size_t index, bool double_click) {
  const ControlDescription& d = controls()[index].description;
  user_clicks(d.name, double_click);
  if (d.kind == ControlKind::kOption) show_option_states();
  woken_ = true;
}

void Win32Runtime::show_option_states() {
  if (!window_) return;
  for (std::size_t i = 0; i < controls().size() && i < window_->controls.size(); ++i) {
    if (controls()[i].description.kind != ControlKind::kOption) continue;
    SendMessageW(window_->controls[i], BM_SETCHECK,
                 controls()[i].state == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void Win32Runtime::repaint_text_if_changed() {
  if (window_ && window_->handle != nullptr) window_->refresh_text();
}

void Win32Runtime::pump_messages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      mark_closed();
      woken_ = true;
      return;
    }
    const HWND form = window_ ? window_->handle : nullptr;
    // The dialog manager gives the form its keyboard: Tab between the tab stops, the arrow
    // keys within the group of option buttons.
    if (form != nullptr && IsDialogMessageW(form, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Runtime::wait_for_user() {
  repaint_text_if_changed();
  if (window_ && window_->seam) window_->seam_write_text();
  woken_ = false;
  if (!autoclick_.empty()) {
    const std::string name = std::exchange(autoclick_, std::string());
    for (std::size_t i = 0; i < controls().size(); ++i) {
      if (controls()[i].description.name == name) clicked(i, false);
    }
    if (woken_) return;
  }
  ++waits_;
  waiting_ = true;
  while (!woken_ && !closed() && !stop_requested()) {
    pump_messages();
    if (woken_ || closed()) break;
    // Wakes now and then, so that a stop signal is seen.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(kWakeInterval.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  waiting_ = false;
}

void Win32Runtime::service_window() {
  // Throttled: a handler printing line after line must not wait for the screen.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_service_ < kServiceInterval) return;
  last_service_ = now;
  repaint_text_if_changed();
  pump_messages();
}

void Win32Runtime::show_message(std::string_view caption, std::string_view text) {
  repaint_text_if_changed();
  if (window_)
    window_->message(cp932_to_shown(caption), cp932_to_shown(text), MB_OK | MB_ICONEXCLAMATION);
}

void Win32Runtime::show_error(const ErrorReport& report) {
  repaint_text_if_changed();
  // Help sends WM_HELP to the form, which has none to show: the report stays open.
  if (window_) {
    window_->message(cp932_to_shown(report.caption), cp932_to_shown(report.text),
                     MB_OK | MB_HELP | MB_ICONWARNING);
  }
}

std::string Win32Runtime::show_file_dialog(std::string_view title, std::string_view default_name,
                                           std::string_view filter_description,
                                           std::string_view pattern) {
  if (!window_) return std::string(kDialogCancelled);
  repaint_text_if_changed();
  const std::wstring wide_title = cp932_to_shown(title);
  std::wstring filter = cp932_to_shown(filter_description);
  filter += L'\0';
  filter += cp932_to_shown(pattern);
  filter += L'\0';
  // The folder of the default name (the current directory when it has none), its file
  // part in the name box.
  const std::wstring kept_directory = current_directory();
  const std::wstring name = cp932_to_shown(default_name);
  const std::size_t cut = name.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? kept_directory : name.substr(0, cut + 1);
  const std::wstring file = cut == std::wstring::npos ? name : name.substr(cut + 1);
  std::vector<wchar_t> buffer(32768, L'\0');
  std::copy_n(file.begin(), std::min(file.size(), buffer.size() - 1), buffer.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window_->handle;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = wide_title.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  const bool chosen = window_->open_file_name(ofn);
  // The dialog may move the current directory whatever its flags say: it is put back, so
  // the program's relative names still mean the start-up folder.
  SetCurrentDirectoryW(kept_directory.c_str());
  if (!chosen) return std::string(kDialogCancelled);
  const std::wstring path = buffer.data();
  std::optional<std::string> bytes = cp932_of_wide(path);
  if (!bytes) {
    // The program holds names in code page 932: this one could not be handed to it.
    window_->message(wide_title, cp932_to_shown(messages::kUnwritableNameText) + L"\r\n" + path,
                     MB_OK | MB_ICONEXCLAMATION);
    return std::string(kDialogCancelled);
  }
  return std::move(*bytes);
}

void Win32Runtime::control_changed(const Control& control, bool text_changed) {
  if (!window_) return;
  const std::size_t index = static_cast<std::size_t>(&control - controls().data());
  if (index >= window_->controls.size()) return;
  if (!text_changed) {
    show_option_states();
    return;
  }
  SetWindowTextW(window_->controls[index], cp932_to_shown(control.text).c_str());
}

void Win32Runtime::close_form(int) {
  if (!window_ || window_->handle == nullptr) return;
  const HWND form = std::exchange(window_->handle, nullptr);
  DestroyWindow(form);
  pump_messages();
}

}  // namespace penmap::platform
