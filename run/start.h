// The start's decisions, in the order the start meets them: the default definition file
// written unless it holds the start's bytes already, the settings file made when missing,
// opened and read. The run acts at each step;
// a look goes through the same steps on the folder as the start leaves it (StartedFolder)
// and acts on nothing, so that what it meets is what the start meets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/direction.h"
#include "definitions/file_names.h"
#include "platform/file_service.h"
#include "text/text_file.h"

namespace penmap::run {

// The settings as the start reads them: line 1 names the definition file, line 2 gives the
// direction's number.
struct StartSettings {
  std::string definition_file{kDefaultDefFile};
  Direction direction = Direction::kColourToWidth;
  bool direction_told = false;  // the file has a line 2
  bool empty = false;           // the file holds no line: the start stores these defaults
};

// What the start does at each of its steps (steps::start_program).
class StartActs {
 public:
  virtual ~StartActs() = default;
  virtual void step(int step) = 0;
  virtual void write_default_file() = 0;
  // In place of the write when the default file holds the start's bytes already: the new
  // files dead runs left beside it go, as a write removes them.
  virtual void keep_default_file() = 0;
  virtual void make_settings_file() = 0;  // opened for append, which makes a missing one
  // The settings file held no line: the defaults are stored in it.
  virtual void store_settings(const StartSettings& settings) = 0;
};

// The acts of a look: none. step() tells the step the start is at.
class LookActs final : public StartActs {
 public:
  void step(int step) override { step_ = step; }
  void write_default_file() override {}
  void keep_default_file() override {}
  void make_settings_file() override {}
  void store_settings(const StartSettings&) override {}
  int step() const { return step_; }

 private:
  int step_ = 0;
};

// Raises 75 about nothing yet when name is a folder, a FIFO, a device or a socket: not a
// file the program writes or replaces. A link is what it leads to.
void refuse_unusual_file(platform::FileService& folder, std::string_view name);

// Whether name, a file (no folder, FIFO or device) that can be read, holds exactly bytes;
// nullopt when it is no such file. Reads no more than bytes.size() bytes of it, and nothing
// when its size differs.
std::optional<bool> same_bytes(platform::FileService& folder, std::string_view name,
                               std::string_view bytes);
// True when same_bytes says so.
inline bool holds_bytes(platform::FileService& folder, std::string_view name,
                        std::string_view bytes) {
  return same_bytes(folder, name, bytes) == true;
}

// True when the start leaves the default definition file as it stands: a file of its own
// (no link, no other hard link) that holds the bytes the start writes.
bool keeps_default_file(platform::FileService& folder);

// Reads the settings file's lines from in as the start reads them. A direction that is no
// number in range raises its error about line 2 of in.
StartSettings read_settings(text::Reader& in);

// The start's steps up to the event wait: each step is told to acts, then looked at in
// folder, then acted on; the settings file is read through files. Raises the first error
// the start meets, about its file.
// REQUIRES: files reads folder, or the folder as the start leaves it.
StartSettings start_settings(platform::FileService& folder, text::TextFiles& files,
                             StartActs& acts);

}  // namespace penmap::run
