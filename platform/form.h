// The description a back end builds its window from: plain data, no toolkit types.
#pragma once

#include <string>
#include <vector>

namespace penmap::platform {

enum class ControlKind { kOption, kButton, kLabel };

struct ControlDescription {
  std::string name;  // "RADIO1", ...
  ControlKind kind = ControlKind::kButton;
  std::string text;                              // code page 932
  int left = 0, top = 0, width = 0, height = 0;  // client-area pixels
  bool tab_stop = true;
  bool group_start = false;  // begins a keyboard group (WS_GROUP)
  bool bordered = false;     // a label with a thin border
};

struct FontRequest {
  std::string face;   // "FixedSys"
  int height_px = 0;  // requested character height in pixels (0: use points)
  int points = 0;
  bool shift_jis = false;  // Shift-JIS character set requested
};

struct FormDescription {
  std::string name;     // "MAINFORM"
  std::string caption;  // code page 932
  bool minimize_box = true;
  bool maximize_box = false;
  bool sizable = true;
  int left = 0, top = 0, width = 0, height = 0;  // outer frame, screen pixels
  int background = 15;                           // 16-colour palette index
  FontRequest text_font;                         // font of the text area
  int text_columns = 80, text_rows = 20;
  int text_foreground = 0, text_background = 15;  // palette indexes
  FontRequest control_font;
  std::vector<ControlDescription> controls;  // in creation (and tab) order
  std::vector<std::string> events;           // every event the form declares
};

}  // namespace penmap::platform
