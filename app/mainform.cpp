#include "app/program.h"

#include "definitions/overview.h"
#include "messages/form.h"
#include "text/strings.h"

namespace penmap {
namespace {

constexpr const char* kModule = "MAINFORM";

constexpr std::string_view kFilterPattern = "*.def";

constexpr int kWindowFirstRow = 6;
constexpr int kWindowRows = 14;

// "RADIO" and the digit of a direction.
std::string radio_name(int n) {
  return "RADIO" + std::string(text::mid(text::number_text(static_cast<std::int16_t>(n)), 2));
}

}  // namespace

void take_direction(Program& p) {
  for (int n = 1; n <= 2; ++n) {
    if (p.rt.option_state(radio_name(n)) == 1) p.CONV_MODE = static_cast<std::int16_t>(n);
  }
}

void MAINFORM_START(Program& p) {
  p.rt.step(kModule, 1);
  p.rt.set_output_window(kWindowFirstRow, kWindowRows);
  p.rt.step(kModule, 2);
  p.rt.clear_text();
  p.rt.step(kModule, 3);
  p.loaded_def_file = GETBJ(p.DEF_FILE, p.tables, p.files, p.rt, p.error_context);
  p.rt.step(kModule, 4);
  p.rt.set_text("TEXT1", p.loaded_def_file);
  p.rt.step(kModule, 5);
  p.rt.set_option_state(radio_name(p.CONV_MODE), 1);
}

void BUTTON2_ON(Program& p) {
  p.rt.step(kModule, 1);
  const std::string answer =
      p.rt.file_open_dialog({.title = messages::kDialogTitle,
                             .default_name = kFilterPattern,
                             .filter_description = messages::kFilterDescription,
                             .pattern = kFilterPattern});
  p.rt.step(kModule, 2);
  if (answer == platform::kDialogCancelled) return;
  p.rt.step(kModule, 3);
  p.DEF_FILE = answer;
  p.rt.step(kModule, 4);
  take_direction(p);
  // The choice is stored before it is loaded: a file without pairs is still remembered.
  p.rt.step(kModule, 5);
  p.error_context.working_on(help::FileRole::kSettings, p.CFG_FILE);
  store_settings(p);
  p.rt.step(kModule, 6);
  p.rt.set_text("TEXT1", p.DEF_FILE);
  p.rt.step(kModule, 7);
  p.loaded_def_file = GETBJ(p.DEF_FILE, p.tables, p.files, p.rt, p.error_context);
  // A choice that could not be read fell back on the default file: the label shows the file
  // in effect; the settings keep the choice, and the conversion loads it.
  if (p.loaded_def_file != p.DEF_FILE) p.rt.set_text("TEXT1", p.loaded_def_file);
  p.rt.step(kModule, 8);
  p.rt.clear_text();
}

void BUTTON3_ON(Program& p) {
  p.rt.step(kModule, 1);
  p.rt.clear_text();
  p.rt.step(kModule, 2);
  p.rt.print(overview_header());
  for (int i = 1; i <= p.tables.PAIR_COUNT; i += 4) {
    p.rt.step(kModule, 3);
    p.rt.print(overview_row(p.tables, i));
  }
  p.rt.step(kModule, 4);
  p.rt.message_box(messages::kOverviewCaption, messages::kOverviewText);
}

std::map<std::string, platform::Handler> mainform_handlers(Program& p) {
  return {
      {"MAINFORM_START", [&p] { MAINFORM_START(p); }},
      {"BUTTON1_ON",
       [&p] {
         p.converting = true;
         BUTTON1_ON(p);
       }},
      {"BUTTON2_ON", [&p] { BUTTON2_ON(p); }},
      {"BUTTON3_ON", [&p] { BUTTON3_ON(p); }},
  };
}

}  // namespace penmap
