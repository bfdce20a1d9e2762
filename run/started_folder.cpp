/*
 * Serves the default definition file, and a settings file the folder lacks, from memory and hands
 * other names to the wrapped folder. Each method first asks started_bytes whether held bytes stand
 * in for the name. When they do, open wraps them in a read-only file and the two checks report the
 * name as present.
 */
#include "run/started_folder.h"

#include <algorithm>
#include <cstring>

#include "definitions/default_file.h"
#include "definitions/file_names.h"
#include "errors/error.h"

namespace penmap::run {
namespace {

// A file that only reads bytes the look holds.
class HeldBytes : public platform::File {
 public:
  explicit HeldBytes(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t size() override { return bytes_.size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    // Returning early keeps the subtraction below from wrapping. With 10 bytes held, offset 8 and
    // n 5 give 2, and offset 10 gives 0.
    if (offset >= bytes_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(n, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
  }
  void write_at(std::uint64_t, const char*, std::size_t) override {
    throw Error(err::kAccessDenied);
  }
  void sync() override {}
  // Never compared: nothing is moved over it.
  std::string version() override { return {}; }

 private:
  // Refers to a string inside the StartedFolder that opened the file, so that service must outlive
  // it.
  const std::string& bytes_;
};

}  // namespace

StartedFolder::StartedFolder(platform::FileService& folder)
    : FileServiceWrapper(folder), bytes_(default_definition_bytes(kDefaultDefFile)) {}

const std::string* StartedFolder::started_bytes(std::string_view name) {
  if (name == kDefaultDefFile) return &bytes_;
  // Asks target(), because this class's own exists would call back here without end.
  if (name == kSettingsFile && !target().exists(name)) return &settings_bytes_;
  return nullptr;
}

std::unique_ptr<platform::File> StartedFolder::open(std::string_view name,
                                                    platform::OpenKind kind) {
  const std::string* bytes = started_bytes(name);
  if (bytes == nullptr) return target().open(name, kind);
  if (kind != platform::OpenKind::kRead) throw Error(err::kAccessDenied);
  return std::make_unique<HeldBytes>(*bytes);
}

bool StartedFolder::is_file(std::string_view name) {
  return started_bytes(name) != nullptr || target().is_file(name);
}

bool StartedFolder::exists(std::string_view name) {
  return started_bytes(name) != nullptr || target().exists(name);
}

}  // namespace penmap::run
