#include "app/program.h"

#include "errors/steps.h"
#include "text/strings.h"

namespace penmap {
namespace {

namespace main_step = steps::start_program;
constexpr const char* kModule = main_step::kModule;

}  // namespace

void start_program(Program& p) {
  Settings& settings = p.settings;

  // The default definition file is written at every start, whatever it held.
  p.rt.step(kModule, main_step::kDefaultDefinition);
  write_default_definition_file(settings.definition_file, p.files);

  // Opening for append creates a missing settings file (as the single byte 0x1A).
  p.rt.step(kModule, main_step::kSettingsMade);
  const ErrorSubject settings_file = subject_of(FileRole::kSettings, settings.settings_file);
  p.files.write(settings.settings_file, text::WriteMode::kAppend, settings_file).close();

  p.rt.step(kModule, main_step::kSettingsOpened);
  text::Reader in = p.files.read(settings.settings_file, FileRole::kSettings);
  p.rt.step(kModule, main_step::kSettingsRead);
  if (in.at_end()) {
    in.close();
    store_settings(settings, p.files, p.report.settings_left);
  } else {
    settings.definition_file = in.read_line();
    if (!in.at_end()) {
      const std::string line = in.read_line();
      // The number is read from the line it stands on.
      settings.direction = about(in.subject(2), [&] {
        return direction_from_number(text::to_integer(text::numeric_value(line)));
      });
    }
  }
  in.close();

  for (;;) p.rt.wait_event();
}

}  // namespace penmap
