// The folder as the tool's start leaves it: the default definition file holds the bytes
// every start leaves in it (writing them unless it holds them already), whatever the folder
// holds under its name now, and a missing settings file is the single byte 0x1A its start
// makes of it; every other name is the folder's own.
// A look at what the start and the conversion meet reads through this, and changes nothing
// on disk.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_service_wrapper.h"

namespace penmap::run {

class StartedFolder : public platform::FileServiceWrapper {
 public:
  // REQUIRES: folder outlives this service and every file opened through it.
  explicit StartedFolder(platform::FileService& folder);

  // The default file, and a settings file the folder lacks, open for reading with the
  // start's bytes; any other open of them is refused (75), as nothing here writes.
  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override;
  bool is_file(std::string_view name) override;
  bool exists(std::string_view name) override;

  // The default file's bytes, as every start leaves them.
  const std::string& default_bytes() const { return bytes_; }

 private:
  // The bytes the start leaves under name, or nullptr when it leaves the folder's own.
  const std::string* started_bytes(std::string_view name);

  std::string bytes_;  // the default file's, as the start writes them
  std::string settings_bytes_{"\x1a"};
};

}  // namespace penmap::run
