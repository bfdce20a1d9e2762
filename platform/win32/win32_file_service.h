// The file services of Windows. Names arrive as code page 932 bytes and go to the wide
// functions as UTF-16, so every name works whatever the system's code page; each open kind
// has the access and the sharing of its mode.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_service.h"

namespace penmap::platform {

class Win32FileService : public FileService {
 public:
  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override;
  void remove(std::string_view name) override;
  void rename(std::string_view from, std::string_view to) override;
  void replace(std::string_view from, std::string_view to) override;
  bool is_file(std::string_view name) override;
  bool exists(std::string_view name) override;
  bool is_linked(std::string_view name) override;
  void copy_permissions(std::string_view from, std::string_view to) override;
  void sync_folder_of(std::string_view name) override;
  std::optional<std::string> full_path(std::string_view name) override;
  std::string identity(std::string_view name) override;
  char separator() const override { return '\\'; }
};

// Maps a Windows system error code (GetLastError) to the tool's error number.
int error_from_win32(unsigned long code);

}  // namespace penmap::platform
