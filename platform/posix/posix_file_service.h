// The file services of a POSIX system. Names arrive as code page 932 bytes and are handed
// to the system as UTF-8; sharing is an advisory flock() lock held by every writer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_service.h"

namespace penmap::platform {

class PosixFileService : public FileService {
 public:
  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override;
  void remove(std::string_view name) override;
  void rename(std::string_view from, std::string_view to) override;
  void replace(std::string_view from, std::string_view to) override;
  bool is_file(std::string_view name) override;
  bool is_read_only(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool is_linked(std::string_view name) override;
  void copy_permissions(std::string_view from, std::string_view to) override;
  void sync_folder_of(std::string_view name) override;
  std::optional<std::string> full_path(std::string_view name) override;
  std::string identity(std::string_view name) override;
  char separator() const override { return '/'; }
};

// Maps an errno value to the tool's error number.
int error_from_errno(int errno_value);

}  // namespace penmap::platform
