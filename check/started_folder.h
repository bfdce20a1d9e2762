// The folder as the tool's start leaves it: the default definition file holds the bytes
// every start writes, whatever the folder holds under its name now; every other name is the
// folder's own. The check of the default file reads it through this, with the loader's own
// reading, and changes nothing on disk.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_service_wrapper.h"

namespace penmap::check {

class StartedFolder : public platform::FileServiceWrapper {
 public:
  // REQUIRES: folder outlives this service and every file opened through it.
  explicit StartedFolder(platform::FileService& folder);

  // The default file opens for reading with the start's bytes; any other open of it is
  // refused (75), as nothing here writes.
  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override;
  bool is_file(std::string_view name) override;
  bool exists(std::string_view name) override;

  // The default file's bytes, as every start writes them.
  const std::string& default_bytes() const { return bytes_; }

 private:
  std::string bytes_;  // the default file's, as the start writes them
};

}  // namespace penmap::check
