// How the settings file is written: as a whole, so that a power cut at any moment leaves
// the old settings or the new ones. The two lines go to a new file beside it, which is put
// on disk and moved over the settings file in one step; then the folder is put on disk.
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"

namespace penmap {
namespace {

// The names tried for the new file, in turn: the first that is free, or holds a plain file
// (what a write cut short left, never read as settings), is used.
constexpr std::string_view kNewFileSuffixes[] = {".new", ".new1", ".new2", ".new3"};

void write_settings(Program& p) {
  p.files.write_line(1, {text::Item{std::string_view{p.DEF_FILE}}});
  p.files.write_line(1, {text::Item{p.CONV_MODE}});
}

// Writes the settings into the file itself, then puts it on disk.
void write_in_place(Program& p) {
  p.files.open(p.CFG_FILE, text::Mode::kOutput, 1);
  write_settings(p);
  p.files.close_and_sync(1);
}

// Opens a new file beside the settings file as file 1, never through a link; returns its
// name, or nullopt when the folder takes no new file or every name is taken.
std::optional<std::string> open_new_file(Program& p) {
  for (const std::string_view suffix : kNewFileSuffixes) {
    std::string name = p.CFG_FILE + std::string(suffix);
    try {
      if (p.fs.is_file(name) && !p.fs.is_linked(name)) p.fs.remove(name);
      p.files.open(name, text::Mode::kNewOutput, 1);
      return name;
    } catch (const Error& e) {
      // A folder refused as a whole: no other name would do better.
      if (e.number() == err::kAccessDenied && !p.fs.exists(name)) return std::nullopt;
      // A folder, a link or a held file of that name: not ours, left alone.
    }
  }
  return std::nullopt;
}

}  // namespace

void store_settings(Program& p) {
  const std::string& name = p.CFG_FILE;
  const bool exists = p.fs.exists(name);
  // Another file put in place of a link would move the settings away from where the user
  // keeps them: a link is written through.
  if (exists && p.fs.is_linked(name)) return write_in_place(p);
  // What keeps the file from being written (read-only, a folder, held by another program)
  // stops the store here, before anything is made.
  if (exists) p.fs.open(name, platform::OpenKind::kReadWrite);
  const std::optional<std::string> new_file = open_new_file(p);
  // A folder that takes no new file may still let its settings file be written.
  if (!new_file) return write_in_place(p);
  try {
    if (exists) p.fs.copy_permissions(name, *new_file);
    write_settings(p);
    p.files.close_and_sync(1);
    p.fs.replace(*new_file, name);
  } catch (const Error&) {
    // The settings file is as it was; the new file goes.
    try {
      p.files.close(1);
    } catch (const Error&) {
    }
    try {
      p.fs.remove(*new_file);
    } catch (const Error&) {
    }
    throw;
  }
  p.files.sync_folder_of(name);
}

}  // namespace penmap
