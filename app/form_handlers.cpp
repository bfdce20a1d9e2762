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

// The option button of a direction: "RADIO" and its digit.
std::string radio_name(Direction direction) {
  return "RADIO" + std::string(text::mid(text::number_text(direction_number(direction)), 2));
}

}  // namespace

void take_direction(Program& p) {
  for (const Direction direction : kDirections) {
    if (p.rt.option_state(radio_name(direction)) == 1) p.direction = direction;
  }
}

void on_form_start(Program& p) {
  p.rt.step(kModule, 1);
  p.rt.set_output_window(kWindowFirstRow, kWindowRows);
  p.rt.step(kModule, 2);
  p.rt.clear_text();
  p.rt.step(kModule, 3);
  p.loaded_def_file = load_table(p.definition_file, p.tables, p.files, p.rt, p.error_context);
  p.rt.step(kModule, 4);
  p.rt.set_text("TEXT1", p.loaded_def_file);
  p.rt.step(kModule, 5);
  p.rt.set_option_state(radio_name(p.direction), 1);
}

void on_choose_definition_file(Program& p) {
  p.rt.step(kModule, 1);
  const std::optional<std::string> answer =
      p.rt.file_open_dialog({.title = messages::kDialogTitle,
                             .default_name = kFilterPattern,
                             .filter_description = messages::kFilterDescription,
                             .pattern = kFilterPattern});
  p.rt.step(kModule, 2);
  if (!answer) return;
  p.rt.step(kModule, 3);
  p.definition_file = *answer;
  p.rt.step(kModule, 4);
  take_direction(p);
  // The choice is stored before it is loaded: a file without pairs is still remembered.
  p.rt.step(kModule, 5);
  p.error_context.working_on(help::FileRole::kSettings, p.settings_file);
  store_settings(p);
  p.rt.step(kModule, 6);
  p.rt.set_text("TEXT1", p.definition_file);
  p.rt.step(kModule, 7);
  p.loaded_def_file = load_table(p.definition_file, p.tables, p.files, p.rt, p.error_context);
  // A choice that could not be read fell back on the default file: the label shows the file
  // in effect; the settings keep the choice, and the conversion loads it.
  if (p.loaded_def_file != p.definition_file) p.rt.set_text("TEXT1", p.loaded_def_file);
  p.rt.step(kModule, 8);
  p.rt.clear_text();
}

void on_show_pairs(Program& p) {
  p.rt.step(kModule, 1);
  p.rt.clear_text();
  p.rt.step(kModule, 2);
  p.rt.print(overview_header());
  for (std::size_t i = 0; i < p.tables.pairs().size(); i += kOverviewPairsPerRow) {
    p.rt.step(kModule, 3);
    p.rt.print(overview_row(p.tables, i));
  }
  p.rt.step(kModule, 4);
  p.rt.message_box(messages::kOverviewCaption, messages::kOverviewText);
}

std::map<std::string, platform::Handler> form_handlers(Program& p) {
  return {
      {"MAINFORM_START", [&p] { on_form_start(p); }},
      {"BUTTON1_ON",
       [&p] {
         p.converting = true;
         on_convert(p);
       }},
      {"BUTTON2_ON", [&p] { on_choose_definition_file(p); }},
      {"BUTTON3_ON", [&p] { on_show_pairs(p); }},
  };
}

}  // namespace penmap
