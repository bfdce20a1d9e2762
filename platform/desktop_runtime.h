// The desktop half of the run-time, shared by the Qt and Win32 back ends: the text area's
// grid, the user's click, the benchmark's autoclick, the servicing of the window while a
// handler runs, the file dialog's default name and the acceptance of the chosen path, and
// where the form stands on the screen. A back end keeps only what its toolkit needs.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime.h"

namespace penmap::platform {

// The file dialog's default name, split into its folder and its file part (code page 932).
struct DefaultName {
  std::string folder;  // ends with its separator; empty: the current directory
  std::string file;
};
// Splits after the last byte of separators that is not the second byte of a double-byte
// character (0x5C is one in many Japanese characters).
DefaultName split_default_name(std::string_view cp932_name, std::string_view separators);

// A rectangle on the screen, in pixels.
struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};
// Where a window of rectangle frame stands so that it lies inside the work area: moved the
// least, its size kept; one wider or higher than the work area at its top-left corner.
ScreenRect kept_inside(const ScreenRect& frame, const ScreenRect& work);

class DesktopRuntime : public Runtime {
 public:
  // The text area's grid at 96 DPI: a half-width cell and a row, in pixels. A double-byte
  // character takes two cells.
  static constexpr int kCellWidth = 8;
  static constexpr int kRowHeight = 18;
  // The text area stands a cell in from the client area's left edge, as the controls stand
  // in from it; the overview's 68-byte header still ends inside the form's client area.
  static constexpr int kTextLeft = kCellWidth;
  // While a handler runs, the window is serviced at most this often: a handler printing
  // line after line must not wait for the screen.
  static constexpr auto kServiceInterval = std::chrono::milliseconds(25);
  // A wait for the user, or a dialog, wakes this often to see a stop signal.
  static constexpr auto kWakeInterval = std::chrono::milliseconds(100);

  // When the environment variable PENMAP_AUTOCLICK names a control, that control is
  // clicked once, after the form's start event has run (the benchmark's click).
  explicit DesktopRuntime(std::string program_name);

  // True while the program waits for the user and nothing has happened yet.
  bool waiting_for_user() const { return waiting_ && !woken_ && !closed(); }

 protected:
  // --- supplied by a back end ---
  // Repaints the rows of the text area that changed since it last did.
  virtual void refresh_text() = 0;
  // Handles every window event that waits, without waiting for more.
  virtual void pump() = 0;
  // Waits for window events until woken(), closed() or a stop signal.
  virtual void wait_for_input() = 0;
  // Shows the option buttons exactly as the controls' states say.
  virtual void show_option_states() = 0;
  // Called at each event wait before anything else happens in it.
  virtual void about_to_wait() {}
  // Tells the user why a chosen path cannot be taken. title and text are code page 932;
  // path is the path as the dialog gave it (UTF-8), which code page 932 may not hold.
  virtual void show_refused_path(std::string_view title, std::string_view text,
                                 std::string_view path_utf8) = 0;

  // --- for back ends ---
  // A click on control number index, as the user makes it.
  void clicked(std::size_t index, bool double_click = false);
  // The user closed the form (or the session ends).
  void user_closes() {
    mark_closed();
    woken_ = true;
  }
  bool woken() const { return woken_; }
  bool waiting() const { return waiting_; }
  unsigned waits() const { return waits_; }  // event waits begun
  std::size_t index_of(const Control& control) const {
    return static_cast<std::size_t>(&control - controls().data());
  }
  // The chosen file's path (UTF-8, from the dialog) as the program holds it, or nullopt
  // (the dialog cancelled) after telling the user why it cannot be taken: code page 932
  // cannot hold it, or the program's files could never be opened by it.
  std::optional<std::string> accept_chosen_path(std::string_view title, std::string_view path_utf8);

 private:
  void wait_for_user() final;
  void service_window() final;

  std::string autoclick_;  // control to click once the form has started; empty when none
  bool woken_ = false;     // the user did something since the event wait began
  bool waiting_ = false;   // inside the event wait
  unsigned waits_ = 0;
  std::chrono::steady_clock::time_point last_service_{};
};

}  // namespace penmap::platform
