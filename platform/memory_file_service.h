// File services held in memory, for tests and for built-in content: files are a map from
// name to bytes, with the lock rules of the open kinds, injected faults and a count of the
// calls made.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace penmap::platform {

class MemoryFileService : public FileService {
 public:
  MemoryFileService();
  ~MemoryFileService() override;

  // The bytes of name; creates or replaces the file.
  void set_bytes(std::string_view name, std::string bytes);
  // The bytes of name, nullopt when there is no such file.
  std::optional<std::string> bytes(std::string_view name) const;

  // From now on, after `bytes` more bytes have been written (over all files), every write
  // stores what still fits and raises error_number (67 for a full disk).
  void fail_writes_after(std::size_t bytes, int error_number);
  // Opening name in any kind raises 75 (access denied).
  void deny(std::string_view name);
  // Every rename raises error_number (0: renames work again).
  void fail_renames(int error_number);

  // How many write_at and read_at calls the open files have had.
  std::size_t write_calls() const;
  std::size_t read_calls() const;
  // The open, remove, rename and sync calls, as "open NAME KIND", "remove NAME",
  // "rename A B", "replace A B", "sync NAME" (a file opened as NAME) and "sync-folder NAME".
  const std::vector<std::string>& calls() const;

  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override;
  void remove(std::string_view name) override;
  void rename(std::string_view from, std::string_view to) override;
  void replace(std::string_view from, std::string_view to) override;
  bool is_file(std::string_view name) override;
  bool is_read_only(std::string_view name) override;
  bool exists(std::string_view name) override;
  void sync_folder_of(std::string_view name) override;
  std::optional<std::string> full_path(std::string_view name) override;
  std::string identity(std::string_view name) override;
  char separator() const override { return '/'; }

 private:
  struct Node;
  struct Faults;
  class MemoryFile;

  std::map<std::string, std::shared_ptr<Node>, std::less<>> files_;
  std::shared_ptr<Faults> faults_;
  std::set<std::string, std::less<>> denied_;
  int rename_error_ = 0;
};

}  // namespace penmap::platform
