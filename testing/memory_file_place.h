// For tests: where the contract of testing/file_service_contract.h meets the in-memory file
// service (platform/memory/): the files seen through the service's own set_bytes and bytes,
// by their code page 932 names.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/cp932.h"
#include "platform/memory/memory_file_service.h"

namespace penmap::platform {

class MemoryFilePlace {
 public:
  FileService& service() { return files_; }
  MemoryFileService& memory() { return files_; }

  void put(const std::string& name, const std::string& bytes) {
    files_.set_bytes(cp932(name), bytes);
  }
  std::optional<std::string> get(const std::string& name) { return files_.bytes(cp932(name)); }
  void erase(const std::string& name) {
    if (files_.bytes(cp932(name))) files_.remove(cp932(name));
  }
  void make_folder(const std::string& name) { files_.add_folder(cp932(name)); }
  std::set<std::string> names() {
    std::set<std::string> listed;
    for (const std::string& name : files_.all_names()) listed.insert(cp932_to_display(name));
    return listed;
  }
  std::optional<std::string> hard_link(const std::string&, const std::string&) {
    return "the in-memory service keeps no links";
  }
  std::optional<std::string> symbolic_link(const std::string&, const std::string&) {
    return "the in-memory service keeps no links";
  }

 private:
  static std::string cp932(const std::string& utf8) { return utf8_to_cp932(utf8).value(); }

  MemoryFileService files_;
};

}  // namespace penmap::platform
