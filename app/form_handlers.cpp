#include "app/program.h"

#include <optional>
#include <string>

#include "definitions/overview.h"
#include "errors/steps.h"
#include "messages/form.h"
#include "text/strings.h"

namespace penmap {
namespace {

constexpr std::string_view kFilterPattern = "*.def";

constexpr int kWindowFirstRow = 6;
constexpr int kWindowRows = 14;

// The option button of a direction: "RADIO" and its digit.
std::string radio_name(Direction direction) {
  return "RADIO" + std::string(text::mid(text::number_text(direction_number(direction)), 2));
}

// What TEXT1 shows: the chosen definition file, which a conversion loads, and after it a note
// when the pairs in effect are the default file's because it could not be read.
std::string definition_label(const Program& p) {
  std::string label = p.settings.definition_file;
  if (p.table.file != p.settings.definition_file) label += messages::kDefinitionUnreadable;
  return label;
}

}  // namespace

Direction chosen_direction(platform::Runtime& rt, Direction current) {
  for (const Direction direction : kDirections) {
    if (rt.option_state(radio_name(direction)) == 1) current = direction;
  }
  return current;
}

// Nothing here can fail but the load, which reports as its own module: no step is told.
void on_form_start(Program& p) {
  p.rt.set_output_window(kWindowFirstRow, kWindowRows);
  p.rt.clear_text();
  // The settings show before the load, whose message boxes (a file that cannot be read, a
  // file without a pair) stand over the form.
  p.rt.set_text("TEXT1", p.settings.definition_file);
  p.rt.set_option_state(radio_name(p.settings.direction), 1);
  p.table.file = load_table(p.settings.definition_file, p.table.tables, p.files, p.rt);
  if (p.table.file != p.settings.definition_file) p.rt.set_text("TEXT1", definition_label(p));
}

// Only the store of the settings tells its step: nothing else here can fail but the load,
// which reports as its own module.
void on_choose_definition_file(Program& p) {
  namespace step = steps::on_choose_definition_file;
  const std::optional<std::string> answer =
      p.rt.file_open_dialog({.title = messages::kDialogTitle,
                             .default_name = kFilterPattern,
                             .filter_description = messages::kFilterDescription,
                             .pattern = kFilterPattern});
  if (!answer) return;
  p.settings.definition_file = *answer;
  p.settings.direction = chosen_direction(p.rt, p.settings.direction);
  // The choice is stored before it is loaded: a file without pairs is still remembered.
  p.rt.step(step::kModule, step::kSettings);
  store_settings(p.settings, p.files, p.report.settings_left);
  p.rt.set_text("TEXT1", p.settings.definition_file);
  p.table.file = load_table(p.settings.definition_file, p.table.tables, p.files, p.rt);
  // A choice that could not be read fell back on the default file: the settings keep the
  // choice, and the conversion loads it; the label says that it could not be read.
  if (p.table.file != p.settings.definition_file) p.rt.set_text("TEXT1", definition_label(p));
  p.rt.clear_text();
}

// Nothing here can fail: no step is told.
void on_show_pairs(Program& p) {
  p.rt.clear_text();
  p.rt.print(overview_header());
  for (std::size_t i = 0; i < p.table.tables.pairs().size(); i += kOverviewPairsPerRow) {
    p.rt.print(overview_row(p.table.tables, i));
  }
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
