// A file service that hands every call on to another one: a base for a service that changes
// a few calls and keeps the rest of the folder as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace penmap::platform {

// Thread-safety as the service it wraps.
class FileServiceWrapper : public FileService {
 public:
  // REQUIRES: target outlives this service and every file opened through it.
  explicit FileServiceWrapper(FileService& target) : target_(target) {}

  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override {
    return target_.open(name, kind);
  }
  void remove(std::string_view name) override { target_.remove(name); }
  void replace(std::string_view from, std::string_view to) override { target_.replace(from, to); }
  bool is_file(std::string_view name) override { return target_.is_file(name); }
  bool is_read_only(std::string_view name) override { return target_.is_read_only(name); }
  bool exists(std::string_view name) override { return target_.exists(name); }
  bool is_linked(std::string_view name) override { return target_.is_linked(name); }
  void copy_permissions(std::string_view from, std::string_view to) override {
    target_.copy_permissions(from, to);
  }
  void sync_folder_of(std::string_view name) override { target_.sync_folder_of(name); }
  std::optional<std::string> full_path(std::string_view name) override {
    return target_.full_path(name);
  }
  std::string identity(std::string_view name) override { return target_.identity(name); }
  char separator() const override { return target_.separator(); }
  bool files_apart() const override { return target_.files_apart(); }
  std::vector<std::string> names_starting_with(std::string_view prefix) override {
    return target_.names_starting_with(prefix);
  }
  bool remove_unless_held(std::string_view name) override {
    return target_.remove_unless_held(name);
  }
  bool is_held(std::string_view name) override { return target_.is_held(name); }
  std::string version(std::string_view name) override { return target_.version(name); }
  std::unique_ptr<FolderLock> lock_folder_of(std::string_view name) override {
    return target_.lock_folder_of(name);
  }
  std::optional<std::string> link_target(std::string_view name) override {
    return target_.link_target(name);
  }
  void replace_held(std::unique_ptr<File> held, std::string_view from,
                    std::string_view to) override {
    target_.replace_held(std::move(held), from, to);
  }

 protected:
  FileService& target() { return target_; }

 private:
  FileService& target_;
};

}  // namespace penmap::platform
