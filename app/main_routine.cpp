#include "app/program.h"

#include "errors/steps.h"
#include "text/strings.h"

namespace penmap {
namespace {

namespace main_step = steps::start_program;
constexpr const char* kModule = main_step::kModule;

}  // namespace

void start_program(Program& p) {
  p.definition_file = kDefaultDefFile;
  p.settings_file = kSettingsFile;
  p.direction = Direction::kColourToWidth;

  // The default definition file is written at every start, whatever it held.
  help::ErrorContext& context = p.error_context;
  p.rt.step(kModule, main_step::kDefaultDefinition);
  context.working_on(help::FileRole::kDefaultDefinition, p.definition_file);
  write_default_definition_file(p);

  // Opening for append creates a missing settings file (as the single byte 0x1A).
  p.rt.step(kModule, main_step::kSettingsMade);
  context.working_on(help::FileRole::kSettings, p.settings_file);
  p.files.open(p.settings_file, text::Mode::kAppend, 1);
  p.files.close(1);

  p.rt.step(kModule, main_step::kSettingsOpened);
  p.files.open(p.settings_file, text::Mode::kInput, 1);
  p.rt.step(kModule, main_step::kSettingsRead);
  if (p.files.at_end(1)) {
    p.files.close(1);
    store_settings(p);
  } else {
    context.line = 1;
    p.definition_file = p.files.read_line(1);
    if (!p.files.at_end(1)) {
      context.line = 2;
      const std::string line = p.files.read_line(1);
      p.direction = direction_from_number(text::to_integer(text::numeric_value(line)));
    }
  }
  // Still step 5: closing a file read to its end cannot fail, and every later step that can
  // fail on a file names its own.
  context.line = 0;
  p.files.close(1);

  for (;;) p.rt.wait_event();
}

}  // namespace penmap
