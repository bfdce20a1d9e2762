// The form as a native window: its frame scaled to the DPI, a child window per control of
// the form's description, the text area painted on the form's own client area, and the
// window procedure that hands the user's doings to the run-time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "platform/form.h"
#include "platform/text_area.h"
#include "platform/win32/fonts.h"

namespace penmap::platform {

class Win32Runtime;

class FormWindow {
 public:
  // Creates the window of form, hidden, with its controls, at the DPI of its monitor.
  // Throws Error(7) when Windows cannot make it. REQUIRES: runtime outlives the window.
  FormWindow(Win32Runtime& runtime, const FormDescription& form);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // nullptr once destroyed.
  HWND handle() const { return handle_; }
  HWND control(std::size_t index) const { return controls_[index]; }
  std::size_t control_count() const { return controls_.size(); }

  // Shows the window in the state the process was started with.
  void show() const;
  // Sends the rows that changed since the last call, and only those, for painting.
  void refresh_text();
  void destroy();

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
  LRESULT handle_message(UINT message, WPARAM wp, LPARAM lp);
  // One child window of the kind the description names, at its place at 96 DPI.
  HWND create_control(const ControlDescription& d, std::size_t index, HINSTANCE instance) const;
  // The outer frame for the form's size at 96 DPI, with its client area scaled to dpi.
  RECT frame_for(int dpi) const;
  // Fonts, control positions and cell sizes for a DPI.
  void apply_dpi(int dpi);
  void paint();

  Win32Runtime& rt_;
  FormDescription form_;
  HWND handle_ = nullptr;
  std::vector<HWND> controls_;  // in the form's creation order
  UniqueFont control_font_, text_font_;
  UniqueBrush background_;
  int dpi_ = 96;
  int row_height_ = 0, cell_width_ = 0, text_top_ = 0, text_left_ = 0;
  FontCell text_glyphs_;  // what the text font's characters take
  ShownRows shown_;
  UINT wait_count_message_;
  UINT text_cell_message_;
};

}  // namespace penmap::platform
