// For tests: where the contract of testing/file_service_contract.h meets a system's file
// service: a fresh folder, which is the current directory while the place lives, its files
// seen through std::filesystem.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_service.h"
#include "testing/temp_folder.h"

namespace penmap::platform {

// A path given in UTF-8, on every system.
inline std::filesystem::path utf8_path(std::string_view utf8) {
  // path takes a char8_t string as UTF-8 everywhere; a plain char string would be read in the
  // system's own narrow encoding, which on Windows is a code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class SystemFilePlace {
 public:
  // old_cwd_ is read before the body moves into the new folder. From then on a relative name means
  // a file in that folder, both for the hooks and for the service.
  explicit SystemFilePlace(std::unique_ptr<FileService> service)
      : old_cwd_(std::filesystem::current_path()), service_(std::move(service)) {
    std::filesystem::current_path(folder_.path());
  }
  // This body runs before the members are destroyed, so the current directory is out of the folder
  // by the time folder_ removes it; Windows does not remove a folder that is a process's current
  // directory.
  ~SystemFilePlace() { std::filesystem::current_path(old_cwd_); }
  SystemFilePlace(const SystemFilePlace&) = delete;
  SystemFilePlace& operator=(const SystemFilePlace&) = delete;

  FileService& service() { return *service_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

  void put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file when
    // put returns.
    std::ofstream(utf8_path(name), std::ios::binary) << bytes;
  }
  std::optional<std::string> get(const std::string& name) {
    // exists follows links, so a dangling symbolic link gives nullopt too.
    if (!std::filesystem::exists(utf8_path(name))) return std::nullopt;
    std::ifstream in(utf8_path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void erase(const std::string& name) { std::filesystem::remove(utf8_path(name)); }
  void make_folder(const std::string& name) { std::filesystem::create_directory(utf8_path(name)); }
  std::set<std::string> names() {
    std::set<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      listed.insert(utf8_of(entry.path().filename()));
    }
    return listed;
  }
  std::optional<std::string> hard_link(const std::string& existing, const std::string& name) {
    std::error_code error;
    // With an error_code a refusal does not throw; its message becomes the reason returned.
    std::filesystem::create_hard_link(utf8_path(existing), utf8_path(name), error);
    return error ? std::optional(error.message()) : std::nullopt;
  }
  std::optional<std::string> symbolic_link(const std::string& target, const std::string& name) {
    std::error_code error;
    std::filesystem::create_symlink(utf8_path(target), utf8_path(name), error);
    return error ? std::optional(error.message()) : std::nullopt;
  }

 private:
  std::filesystem::path old_cwd_;
  TempFolder folder_{"penmap-files"};
  std::unique_ptr<FileService> service_;
};

}  // namespace penmap::platform
