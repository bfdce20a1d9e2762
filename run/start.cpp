#include "run/start.h"

#include <memory>
#include <string>

#include "definitions/default_file.h"
#include "errors/error.h"
#include "errors/steps.h"
#include "text/strings.h"

namespace penmap::run {

namespace main_step = steps::start_program;

void refuse_unusual_file(platform::FileService& folder, std::string_view name) {
  if (folder.exists(name) && !folder.is_file(name) && !folder.is_linked(name)) {
    throw Error(err::kAccessDenied);
  }
}

std::optional<bool> same_bytes(platform::FileService& folder, std::string_view name,
                               std::string_view bytes) {
  try {
    if (!folder.is_file(name)) return std::nullopt;
    const std::unique_ptr<platform::File> file = folder.open(name, platform::OpenKind::kRead);
    if (file->size() != bytes.size()) return false;
    std::string held(bytes.size(), '\0');
    return file->read_at(0, held.data(), held.size()) == held.size() && held == bytes;
  } catch (const Error&) {
    return std::nullopt;  // what cannot be read is written as ever, and fails as ever
  }
}

bool keeps_default_file(platform::FileService& folder) {
  return folder.exists(kDefaultDefFile) && !folder.is_linked(kDefaultDefFile) &&
         holds_bytes(folder, kDefaultDefFile, default_definition_bytes(kDefaultDefFile));
}

StartSettings read_settings(text::Reader& in) {
  StartSettings settings;
  if (in.at_end()) {
    settings.empty = true;
    return settings;
  }
  settings.definition_file = in.read_line();
  if (in.at_end()) return settings;
  const std::string line = in.read_line();
  // The number is read from the line it stands on.
  settings.direction = about(in.subject(2), [&] {
    return direction_from_number(text::to_integer(text::numeric_value(line)));
  });
  settings.direction_told = true;
  return settings;
}

StartSettings start_settings(platform::FileService& folder, text::TextFiles& files,
                             StartActs& acts) {
  // The default definition file holds the start's bytes after every start: written anew
  // unless it holds them already (a link is replaced by a file of its own).
  acts.step(main_step::kDefaultDefinition);
  about(subject_of(FileRole::kDefaultDefinition, kDefaultDefFile),
        [&] { refuse_unusual_file(folder, kDefaultDefFile); });
  if (keeps_default_file(folder)) {
    acts.keep_default_file();
  } else {
    acts.write_default_file();
  }

  // Opening for append makes a missing settings file (as the single byte 0x1A).
  acts.step(main_step::kSettingsMade);
  about(subject_of(FileRole::kSettings, kSettingsFile),
        [&] { refuse_unusual_file(folder, kSettingsFile); });
  acts.make_settings_file();

  acts.step(main_step::kSettingsOpened);
  text::Reader in = files.read(kSettingsFile, FileRole::kSettings);
  acts.step(main_step::kSettingsRead);
  StartSettings settings = read_settings(in);
  in.close();
  if (settings.empty) acts.store_settings(settings);
  return settings;
}

}  // namespace penmap::run
