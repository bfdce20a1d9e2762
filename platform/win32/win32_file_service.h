// The file services of Windows. Names arrive as code page 932 bytes and go to the wide
// functions as UTF-16, so every name works whatever the system's code page; each open kind
// has the access and the sharing of its mode.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace penmap::platform {

// How long an open, rename, replace or delete is tried again, in all, while another
// program (a virus scanner, a search indexer, a backup client, the drawing program ending
// its export) holds the file for a moment. The waits between tries grow from the first.
inline constexpr std::chrono::milliseconds kHeldFilePatience{2000};
inline constexpr std::chrono::milliseconds kHeldFileFirstWait{10};

class Win32FileService : public FileService {
 public:
  // patience: how long a call is tried again while the file is held (0: once).
  explicit Win32FileService(std::chrono::milliseconds patience = kHeldFilePatience)
      : patience_(patience) {}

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
  char separator() const override { return '\\'; }

 private:
  std::chrono::milliseconds patience_;
};

// The waits between the tries of one call on a held file, in order: each twice the one
// before, the last cut so that they add up to patience.
std::vector<std::chrono::milliseconds> held_file_waits(std::chrono::milliseconds patience);

// Maps a Windows system error code (GetLastError) to the tool's error number.
int error_from_win32(unsigned long code);

}  // namespace penmap::platform
