// How the settings file is written: as a whole, so that a power cut at any moment leaves
// the old settings or the new ones. The two lines go to a new file of this run's own beside
// it, which is put on disk and moved over the settings file in one step; then the folder is
// put on disk. A settings file that is a symbolic link is replaced where the link leads.
#include <optional>
#include <string>
#include <string_view>

#include "app/new_files.h"
#include "app/program.h"
#include "definitions/default_file.h"

namespace penmap {
namespace {

void write_settings(Program& p, int number) {
  p.files.write_line(number, {text::Item{std::string_view{p.definition_file}}});
  p.files.write_line(number, {text::Item{direction_number(p.direction)}});
}

// The bytes of name now; nullopt when it cannot be read.
std::optional<std::string> bytes_of(Program& p, std::string_view name) {
  try {
    const auto file = p.fs.open(name, platform::OpenKind::kRead);
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    bytes.resize(file->read_at(0, bytes.data(), bytes.size()));
    return bytes;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Writes the settings into the file itself, then puts it on disk. A write the system
// reports as failed puts the old bytes back (a kill or a power cut meanwhile cannot).
void write_in_place(Program& p, std::string_view name) {
  const std::optional<std::string> old = bytes_of(p, name);
  p.files.open(name, text::Mode::kOutput, 1);
  try {
    write_settings(p, 1);
    p.files.close_and_sync(1);
  } catch (const Error&) {
    try {
      p.files.close(1);
    } catch (const Error&) {
    }
    help::SettingsLeft& told = p.error_context.settings_left;
    told = help::SettingsLeft::kPartWritten;
    if (old) {
      try {
        const auto file = p.fs.open(name, platform::OpenKind::kWriteTruncate);
        file->write_at(0, old->data(), old->size());
        file->sync();
        told = help::SettingsLeft::kPutBack;
      } catch (const Error&) {
      }
    }
    throw;
  }
}

}  // namespace

void write_default_definition_file(Program& p) {
  const auto write = [&](int number) {
    for (const std::string& line : default_definition_lines(p.definition_file)) {
      p.files.write_line(number, line);
    }
  };
  // A FIFO, a device or a socket of that name is not the program's to replace.
  if (p.fs.exists(p.definition_file) && !p.fs.is_file(p.definition_file) &&
      !p.fs.is_linked(p.definition_file)) {
    throw Error(err::kAccessDenied);
  }
  // A folder that takes no new file may still let the file be written, unless it is a link:
  // what a link leads to is never written through.
  if (write_whole(p, p.definition_file, 1, write)) return;
  if (p.fs.is_linked(p.definition_file)) throw Error(err::kAccessDenied);
  p.files.open(p.definition_file, text::Mode::kOutput, 1);
  write(1);
  p.files.close(1);
}

void store_settings(Program& p) {
  std::string name = p.settings_file;
  // A symbolic link keeps the settings where the user keeps them: the file it leads to is
  // replaced, beside itself.
  if (const std::optional<std::string> target = p.fs.link_target(name)) name = *target;
  const bool exists = p.fs.exists(name);
  // A new file put in place of one with other hard links (or of a dangling link) would part
  // it from its other names: such a file is written in place.
  if (exists && p.fs.is_linked(name)) return write_in_place(p, name);
  // What keeps the file from being written (read-only, a folder, held by another program)
  // stops the store here, before anything is made.
  if (exists) p.fs.open(name, platform::OpenKind::kReadWrite);
  // A folder that takes no new file may still let its settings file be written.
  if (!write_whole(p, name, 1, [&](int number) { write_settings(p, number); })) {
    write_in_place(p, name);
  }
}

}  // namespace penmap
