/*
 * Builds the form as plain data: window, text area, fonts, controls and event names. run_penmap
 * passes the result to create_form together with the handlers, which are bound by event name. The
 * names tie the parts together: a control renamed here must also be renamed in its events and in
 * the handlers that read or set it.
 */
#include "app/program.h"
#include "messages/form.h"

namespace penmap {

using platform::ControlKind;

platform::FormDescription MAINFORM_description() {
  platform::FormDescription f;
  f.name = "MAINFORM";
  f.caption = std::string(messages::kFormCaption) + std::string(44, ' ') + "2004/06";
  f.minimize_box = true;
  f.maximize_box = false;
  f.sizable = true;
  f.left = 487;
  f.top = 300;
  f.width = 562;
  f.height = 387;
  f.background = 15;
  f.text_font = {"FixedSys", 18, 0, true};
  f.text_columns = 80;
  // MAINFORM_START opens an output window of 14 rows from row 6, rows 6 to 19, which these 20 rows
  // must hold.
  f.text_rows = 20;
  f.text_foreground = 0;
  f.text_background = 15;
  f.control_font = {"FixedSys", 0, 8, false};
  // Creation order is tab order.
  f.controls = {
      {"RADIO1", ControlKind::kOption, std::string(messages::kRadio1Caption), 33, 11, 143, 22, true,
       true, false},
      {"RADIO2", ControlKind::kOption, std::string(messages::kRadio2Caption), 198, 11, 143, 22,
       true, false, false},
      {"BUTTON1", ControlKind::kButton, std::string(messages::kButton1Caption), 341, 11, 99, 55,
       true, true, false},
      {"BUTTON2", ControlKind::kButton, std::string(messages::kButton2Caption), 11, 44, 297, 22,
       true, false, false},
      {"TEXT1", ControlKind::kLabel, "TEXT1", 11, 77, 528, 22, false, false, true},
      {"BUTTON3", ControlKind::kButton, std::string(messages::kButton3Caption), 451, 11, 88, 55,
       true, false, false},
  };
  // mainform_handlers binds only MAINFORM_START and the three button events; a click on RADIO1 or
  // RADIO2 runs no handler, and take_direction reads their state later.
  f.events = {
      "MAINFORM_START",      "MAINFORM_END",        "MAINFORM_SETFOCUS",   "MAINFORM_KILLFOCUS",
      "MAINFORM_RESIZE",     "MAINFORM_CLICK",      "MAINFORM_DBLCLICK",   "MAINFORM_MOUSEDOWN",
      "MAINFORM_MOUSEUP",    "MAINFORM_MOUSEMOVE",  "MAINFORM_QUERYCLOSE", "MAINFORM_DROPFILES",
      "MAINFORM_NOTIFYICON", "MAINFORM_MOUSEWHEEL", "RADIO1_ON",           "RADIO2_ON",
      "BUTTON1_ON",          "BUTTON2_ON",          "TEXT1_CLICK",         "TEXT1_DBLCLICK",
      "TEXT1_DROPFILES",     "BUTTON3_ON"};
  return f;
}

}  // namespace penmap
