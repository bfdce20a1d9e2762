#include "platform/win32/form_window.h"

// After windows.h, which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "errors/error.h"
#include "platform/icon.h"
#include "platform/win32/win32_runtime.h"
#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

constexpr wchar_t kClassName[] = L"PenmapForm";
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;
// The text area's rows paint around the controls that stand on them, never over them.
constexpr DWORD kFormPaintStyle = WS_CLIPCHILDREN;
constexpr int kIconResource = 1;  // penmap.rc

COLORREF colour(int index) {
  const std::uint32_t rgb = palette_rgb(index);
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// The form's window class, with the tool's icon.
void register_class(HINSTANCE instance, WNDPROC procedure) {
  // Shared resource icons: never destroyed.
  const auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                  IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  const auto small_icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = small_icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when a form was shown before
}

// The window class and style of a control of each kind.
struct ControlClass {
  const wchar_t* window_class;
  DWORD style;
};
ControlClass control_class(const ControlDescription& d) {
  switch (d.kind) {
    case ControlKind::kOption:
      return {L"BUTTON", BS_AUTORADIOBUTTON};
    case ControlKind::kButton:
      return {L"BUTTON", BS_PUSHBUTTON};
    case ControlKind::kLabel:
      // SS_NOPREFIX: a path with "&" in it shows as it is.
      return {L"STATIC", static_cast<DWORD>(SS_LEFT | SS_NOTIFY | SS_NOPREFIX | SS_CENTERIMAGE |
                                            (d.bordered ? WS_BORDER : 0))};
  }
  return {L"BUTTON", BS_PUSHBUTTON};
}

// Where a window of rectangle frame stands inside the work area of the monitor that holds
// its top-left corner (or the nearest one): the scaled position of a form may lie partly
// off a screen of few pixels.
ScreenRect on_the_screen(const RECT& frame) {
  const ScreenRect wanted{frame.left, frame.top, frame.right - frame.left,
                          frame.bottom - frame.top};
  const HMONITOR monitor = MonitorFromPoint(POINT{frame.left, frame.top}, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return wanted;
  const RECT& work = info.rcWork;
  return kept_inside(wanted, {work.left, work.top, work.right - work.left, work.bottom - work.top});
}

}  // namespace

FormWindow::FormWindow(Win32Runtime& runtime, const FormDescription& form)
    : rt_(runtime),
      form_(form),
      wait_count_message_(RegisterWindowMessageW(kWaitCountMessage)),
      text_cell_message_(RegisterWindowMessageW(kTextCellMessage)) {
  const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&common);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  background_.reset(CreateSolidBrush(colour(form.background)));
  register_class(instance, &FormWindow::procedure);

  const RECT frame = frame_for(static_cast<int>(GetDpiForSystem()));
  const std::wstring caption = cp932_to_shown(form.caption);
  CreateWindowExW(0, kClassName, caption.c_str(), kFormStyle | kFormPaintStyle, frame.left,
                  frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                  instance, this);
  if (handle_ == nullptr) throw Error(err::kOutOfMemory);
  SetWindowTextW(handle_, caption.c_str());

  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    controls_.push_back(create_control(form.controls[i], i, instance));
  }
  apply_dpi(static_cast<int>(GetDpiForWindow(handle_)));
  const ScreenRect placed = on_the_screen(frame_for(dpi_));
  SetWindowPos(handle_, nullptr, placed.left, placed.top, placed.width, placed.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

FormWindow::~FormWindow() { destroy(); }

void FormWindow::destroy() {
  if (handle_ != nullptr) DestroyWindow(std::exchange(handle_, nullptr));
}

HWND FormWindow::create_control(const ControlDescription& d, std::size_t index,
                                HINSTANCE instance) const {
  const ControlClass kind = control_class(d);
  DWORD style = WS_CHILD | WS_VISIBLE | kind.style;
  if (d.tab_stop) style |= WS_TABSTOP;
  if (d.group_start) style |= WS_GROUP;
  const HWND control = CreateWindowExW(
      0, kind.window_class, cp932_to_shown(d.text).c_str(), style, d.left, d.top, d.width, d.height,
      handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), instance,
      nullptr);
  if (control == nullptr) throw Error(err::kOutOfMemory);
  return control;
}

void FormWindow::show() const {
  // The window state the process was started with, taken from the start-up information
  // itself: not every Windows applies it to SW_SHOWDEFAULT (Wine does not).
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  ShowWindow(handle_,
             (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT);
  UpdateWindow(handle_);
}

RECT FormWindow::frame_for(int for_dpi) const {
  RECT at96{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&at96, kFormStyle, FALSE, 0, 96);
  const int client_w = form_.width - (at96.right - at96.left);
  const int client_h = form_.height - (at96.bottom - at96.top);
  RECT r{0, 0, scaled(client_w, for_dpi), scaled(client_h, for_dpi)};
  AdjustWindowRectExForDpi(&r, kFormStyle, FALSE, 0, for_dpi);
  const int left = scaled(form_.left, for_dpi), top = scaled(form_.top, for_dpi);
  return {left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
}

void FormWindow::apply_dpi(int new_dpi) {
  dpi_ = new_dpi;
  row_height_ = scaled(DesktopRuntime::kRowHeight, dpi_);
  cell_width_ = scaled(DesktopRuntime::kCellWidth, dpi_);
  text_left_ = scaled(DesktopRuntime::kTextLeft, dpi_);
  text_font_ = make_text_font(form_.text_font, dpi_, &text_glyphs_);
  text_top_ = std::max(0, (row_height_ - text_glyphs_.height) / 2);
  std::wstring texts;
  for (const ControlDescription& d : form_.controls) {
    for (wchar_t c : cp932_to_shown(d.text)) {
      if (c > 0x7f) texts += c;
    }
  }
  control_font_ = make_control_font(form_.control_font, dpi_, texts);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlDescription& d = form_.controls[i];
    SetWindowPos(controls_[i], nullptr, scaled(d.left, dpi_), scaled(d.top, dpi_),
                 scaled(d.width, dpi_), scaled(d.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(control_font_.get()), TRUE);
  }
  InvalidateRect(handle_, nullptr, TRUE);
}

void FormWindow::paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(handle_, &ps);
  RECT client;
  GetClientRect(handle_, &client);
  const TextArea& area = rt_.text_area();
  const HGDIOBJ old = SelectObject(dc, text_font_.get());
  SetTextColor(dc, colour(form_.text_foreground));
  SetBkColor(dc, colour(form_.text_background));
  SetBkMode(dc, OPAQUE);
  const int first = std::max(0, static_cast<int>(ps.rcPaint.top) / row_height_);
  const int last = std::min(area.rows() - 1, static_cast<int>(ps.rcPaint.bottom) / row_height_);
  std::vector<INT> dx;
  for (int r = first; r <= last; ++r) {
    const RECT row{
        0, r * row_height_,
        std::max(client.right, static_cast<LONG>(text_left_ + area.columns() * cell_width_)),
        (r + 1) * row_height_};
    if (!RectVisible(dc, &row)) continue;  // only the rows that changed or were uncovered
    RowText text;
    try {
      text = row_text(area.row(r));
    } catch (const Error&) {
      // Without the code page conversion nothing can be shown; the program itself goes on.
    }
    dx.assign(text.cells.begin(), text.cells.end());
    for (INT& d : dx) d *= cell_width_;
    ExtTextOutW(dc, text_left_, row.top + text_top_, ETO_OPAQUE | ETO_CLIPPED, &row,
                text.text.c_str(), static_cast<UINT>(text.text.size()),
                dx.empty() ? nullptr : dx.data());
  }
  // Below the text area: the form's background.
  RECT below = client;
  below.top = area.rows() * row_height_;
  if (below.top < below.bottom) FillRect(dc, &below, background_.get());
  SelectObject(dc, old);
  EndPaint(handle_, &ps);
}

void FormWindow::refresh_text() {
  if (handle_ == nullptr) return;
  RECT client;
  GetClientRect(handle_, &client);
  for (const int r : shown_.take_changes(rt_.text_area())) {
    const RECT row{0, r * row_height_, client.right, (r + 1) * row_height_};
    InvalidateRect(handle_, &row, FALSE);
  }
}

LRESULT CALLBACK FormWindow::procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<FormWindow*>(create->lpCreateParams);
    self->handle_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->handle_ != hwnd) return DefWindowProcW(hwnd, message, wp, lp);
  return self->handle_message(message, wp, lp);
}

LRESULT FormWindow::handle_message(UINT message, WPARAM wp, LPARAM lp) {
  if (message == wait_count_message_) return rt_.waiting() ? rt_.waits() : 0;
  if (message == text_cell_message_) {
    return wp == 0 ? MAKELRESULT(cell_width_, row_height_)
                   : MAKELRESULT(text_glyphs_.width, text_glyphs_.height);
  }
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      const int code = HIWORD(wp);
      const int index = id - kFirstControlId;
      if (lp != 0 && index >= 0 && index < static_cast<int>(controls_.size()) &&
          (code == BN_CLICKED || code == STN_DBLCLK)) {
        rt_.clicked(static_cast<std::size_t>(index), code == STN_DBLCLK);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colour(0));
      SetBkColor(dc, colour(form_.background));
      return reinterpret_cast<LRESULT>(background_.get());
    }
    case WM_ERASEBKGND: {
      // The rows of the text area paint themselves; the rest is the form's background.
      RECT client;
      GetClientRect(handle_, &client);
      client.top = rt_.text_area().rows() * row_height_;
      if (client.top < client.bottom)
        FillRect(reinterpret_cast<HDC>(wp), &client, background_.get());
      return 1;
    }
    case WM_PAINT:
      paint();
      return 0;
    case WM_CLOSE:
      // Ends the program: in the event wait at once, in a handler at its next statement.
      rt_.user_closes();
      return 0;
    case WM_QUERYENDSESSION:
      // Windows ends the session (log-off, shut-down): as a close of the window. A handler
      // that runs (a conversion) must first reach its next statement and the end path that
      // closes its files and removes its new ones, so the session is asked to wait for it.
      rt_.user_closes();
      return rt_.handler_running() ? FALSE : TRUE;
    case WM_DPICHANGED: {
      apply_dpi(HIWORD(wp));
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(handle_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_HELP:
      // Help of a message box comes to its callback (the error report's), not here.
      return TRUE;
    default:
      return DefWindowProcW(handle_, message, wp, lp);
  }
}

}  // namespace penmap::platform
