// How the settings file is written: as a whole, so that a power cut at any moment leaves
// the old settings or the new ones. The two lines go to a new file of this run's own beside
// it, which is put on disk and moved over the settings file in one step; then the folder is
// put on disk. A settings file that is a symbolic link is replaced where the link leads. A
// settings file that holds the bytes to store already is left as it stands.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "definitions/default_file.h"
#include "run/start.h"
#include "text/new_file.h"
#include "text/strings.h"

namespace penmap {
namespace {

using WriteLines = std::function<void(text::Writer&)>;

void write_settings(const Settings& settings, text::Writer& out) {
  out.write_line({text::Item{std::string_view{settings.definition_file}}});
  out.write_line({text::Item{direction_number(settings.direction)}});
}

// The bytes write_settings and the writer's close leave in the file.
std::string settings_bytes(const Settings& settings) {
  std::string bytes = settings.definition_file;
  bytes += "\r\n";
  text::append_number_text(bytes, direction_number(settings.direction));
  bytes += " \r\n\x1a";
  return bytes;
}

// Writes name as a whole through a new file beside it. False, having made nothing, when the
// folder takes no new file.
bool write_whole(text::TextFiles& files, std::string_view name, const ErrorSubject& subject,
                 const WriteLines& write) {
  text::remove_dead_new_files(files.service(), name);
  text::NewFile made(files, name, subject, text::NewFile::Refusal::kReport);
  if (!made.made()) return false;
  write(made.writer());
  made.finish();
  made.commit();
  return true;
}

// The bytes of name now; nullopt when it cannot be read.
std::optional<std::string> bytes_of(platform::FileService& fs, std::string_view name) {
  try {
    const auto file = fs.open(name, platform::OpenKind::kRead);
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    bytes.resize(file->read_at(0, bytes.data(), bytes.size()));
    return bytes;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Writes the settings into the file itself, then puts it on disk. A write the system
// reports as failed puts the old bytes back (a kill or a power cut meanwhile cannot).
void write_in_place(const Settings& settings, text::TextFiles& files, std::string_view name,
                    const ErrorSubject& subject, help::SettingsLeft& left) {
  platform::FileService& fs = files.service();
  const std::optional<std::string> old = bytes_of(fs, name);
  text::Writer out = files.write(name, text::WriteMode::kTruncate, subject);
  try {
    write_settings(settings, out);
    out.close_and_sync();
  } catch (const Error&) {
    if (out.is_open()) {
      try {
        out.close();
      } catch (const Error&) {
      }
    }
    left = help::SettingsLeft::kPartWritten;
    if (old) {
      try {
        const auto file = fs.open(name, platform::OpenKind::kWriteTruncate);
        file->write_at(0, old->data(), old->size());
        file->sync();
        left = help::SettingsLeft::kPutBack;
      } catch (const Error&) {
      }
    }
    throw;
  }
}

}  // namespace

void write_default_definition_file(const std::string& name, text::TextFiles& files) {
  const ErrorSubject subject = subject_of(FileRole::kDefaultDefinition, name);
  const auto write = [&](text::Writer& out) {
    for (const std::string& line : default_definition_lines(name)) out.write_line(line);
  };
  platform::FileService& fs = files.service();
  about(subject, [&] {
    // A folder that takes no new file may still let the file be written, unless it is a
    // link: what a link leads to is never written through.
    if (write_whole(files, name, subject, write)) return;
    if (fs.is_linked(name)) throw Error(err::kAccessDenied);
    text::Writer out = files.write(name, text::WriteMode::kTruncate, subject);
    write(out);
    out.close();
  });
}

void store_settings(const Settings& settings, text::TextFiles& files, help::SettingsLeft& left) {
  platform::FileService& fs = files.service();
  std::string name = settings.settings_file;
  const ErrorSubject subject = subject_of(FileRole::kSettings, settings.settings_file);
  about(subject, [&] {
    // A symbolic link keeps the settings where the user keeps them: the file it leads to is
    // replaced, beside itself.
    if (const std::optional<std::string> target = fs.link_target(name)) name = *target;
    const bool exists = fs.exists(name);
    // Bytes that would not change are not written again (nor put on disk again); what dead
    // runs left beside the file goes all the same.
    if (exists && run::holds_bytes(fs, name, settings_bytes(settings))) {
      text::remove_dead_new_files(fs, name);
      return;
    }
    // A new file put in place of one with other hard links (or of a dangling link) would
    // part it from its other names: such a file is written in place.
    if (exists && fs.is_linked(name)) return write_in_place(settings, files, name, subject, left);
    // What keeps the file from being written (read-only, a folder, held by another program)
    // stops the store here, before anything is made.
    if (exists) fs.open(name, platform::OpenKind::kReadWrite);
    // A folder that takes no new file may still let its settings file be written.
    if (!write_whole(files, name, subject,
                     [&](text::Writer& out) { write_settings(settings, out); })) {
      write_in_place(settings, files, name, subject, left);
    }
  });
}

}  // namespace penmap
