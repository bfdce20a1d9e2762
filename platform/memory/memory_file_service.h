// File services held in memory, for built-in content and for tests: files are a map from
// name to bytes, with the lock rules of the open kinds and the names a system takes (code
// page 932; "." and ".." parts resolved). Folders are only those added; every folder a name
// passes through is taken to exist. No links, no permissions.
#pragma once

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
  // Every file by name.
  std::map<std::string, std::string> all_bytes() const;
  // A folder bears name from now on: no file can be opened, removed or replaced by it.
  void add_folder(std::string_view name);
  // Every name a file or a folder bears.
  std::set<std::string> all_names() const;

  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override;
  void remove(std::string_view name) override;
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
  std::vector<std::string> names_starting_with(std::string_view prefix) override;
  bool remove_unless_held(std::string_view name) override;
  bool is_held(std::string_view name) override;
  std::string version(std::string_view name) override;
  // A folder's lock is held by one lock at a time, in this process too: a test holds one as
  // another run would. REQUIRES: the service outlives its locks.
  std::unique_ptr<FolderLock> lock_folder_of(std::string_view name) override;
  std::optional<std::string> link_target(std::string_view name) override;

 private:
  struct Node;
  class MemoryFile;

  bool is_folder(std::string_view name) const;

  std::map<std::string, std::shared_ptr<Node>, std::less<>> files_;
  std::set<std::string, std::less<>> folders_;
  std::set<std::string, std::less<>> locked_folders_;
};

}  // namespace penmap::platform
