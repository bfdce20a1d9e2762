/*
 * Serves files from a map of resolved names to shared nodes, each node holding one file's bytes.
 * The map and the open handles share a node, so a handle goes on reading and writing its file
 * after the name is removed or replaced. A node's count of writing handles decides whether another
 * open for writing is refused, and its change counter feeds the version string. Folders are a
 * separate set of names, which open, remove and replace consult before they change a file.
 */
#include "platform/memory/memory_file_service.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "errors/error.h"
#include "platform/cp932.h"

namespace penmap::platform {
namespace {

// The name as its one file bears it: empty and "." parts dropped, a ".." part taking the part
// before it away, as a system resolves a path.
std::string normal_name(std::string_view name) {
  // Most names have nothing to resolve.
  if (name.find("/.") == std::string_view::npos && name.find("//") == std::string_view::npos &&
      !name.starts_with('.') && !name.ends_with('/')) {
    return std::string(name);
  }
  std::vector<std::string_view> parts;
  // The bound is inclusive so that an empty last part is still visited; it is dropped below, which
  // makes "a/" the same file as "a".
  for (std::size_t at = 0; at <= name.size();) {
    const std::size_t end = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, end - at);
    // "x/../b" gives "b": x is pushed, taken away by "..", then b is pushed. A ".." with nothing
    // before it to take away is kept, so "../a" stays "../a".
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  // The leading slash was dropped as an empty part, so it is put back here.
  std::string out = name.starts_with('/') ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out;
}

// A name no file can bear, as the system's services refuse it (55): a NUL, or bytes that
// are not code page 932.
bool unusable(std::string_view name) {
  return name.find('\0') != std::string_view::npos || !cp932_to_utf8(name);
}

void refuse_unusable(std::string_view name) {
  if (unusable(name)) throw Error(err::kBadFileName);
}

}  // namespace

// One file's bytes, the number of handles that hold it for writing, and what tells it from
// every other file and from itself before its last change.
struct MemoryFileService::Node {
  std::string data;
  // Raised and lowered by MemoryFile alone; above zero, open refuses a second writer and
  // remove_unless_held leaves the file.
  int writers = 0;
  std::uint64_t serial = next_serial();
  std::uint64_t changes = 0;

  // As FileService::version gives it.
  std::string version() const {
    // The first node made, after one set_bytes of five bytes, gives "1:5:1". The change count
    // tells apart two contents of equal length, and the serial two files that bore the same name
    // in turn.
    return std::to_string(serial) + ":" + std::to_string(data.size()) + ":" +
           std::to_string(changes);
  }

  static std::uint64_t next_serial() {
    static std::uint64_t last = 0;
    return ++last;
  }
};

// An open handle. It counts as a writer from construction to destruction, so the write lock ends
// when the handle is destroyed.
class MemoryFileService::MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<Node> node, bool writer) : node_(std::move(node)), writer_(writer) {
    if (writer_) ++node_->writers;
  }
  ~MemoryFile() override {
    if (writer_) --node_->writers;
  }
  // A copy would lower the writer count a second time for a single raise.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::uint64_t size() override { return node_->data.size(); }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    const std::string& d = node_->data;
    // Tested before the subtraction below, which would wrap round for an offset past the end.
    if (offset >= d.size()) return 0;
    const std::size_t from = static_cast<std::size_t>(offset);
    // A read across the end is cut short: 4 bytes asked at offset 8 of a 10-byte file give 2.
    const std::size_t k = std::min(n, d.size() - from);
    std::memcpy(buffer, d.data() + from, k);
    return k;
  }

  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    if (!writer_) throw Error(err::kAccessDenied);
    std::string& d = node_->data;
    const std::size_t from = static_cast<std::size_t>(offset);
    // A write past the end fills the gap with NULs: 2 bytes at offset 5 of a 3-byte file make it 7
    // long, with NULs at 3 and 4.
    if (d.size() < from + n) d.resize(from + n, '\0');
    d.replace(from, n, data, n);
    ++node_->changes;
  }

  void sync() override {}

  std::string version() override { return node_->version(); }

 private:
  std::shared_ptr<Node> node_;
  bool writer_;
};

MemoryFileService::MemoryFileService() = default;
MemoryFileService::~MemoryFileService() = default;

void MemoryFileService::set_bytes(std::string_view name, std::string bytes) {
  const std::string key = normal_name(name);
  auto it = files_.find(key);
  // An existing node is kept and refilled, so handles already open see the new bytes.
  if (it == files_.end()) it = files_.emplace(key, std::make_shared<Node>()).first;
  it->second->data = std::move(bytes);
  ++it->second->changes;
}

std::optional<std::string> MemoryFileService::bytes(std::string_view name) const {
  const auto it = files_.find(normal_name(name));
  if (it == files_.end()) return std::nullopt;
  return it->second->data;
}

std::map<std::string, std::string> MemoryFileService::all_bytes() const {
  std::map<std::string, std::string> all;
  for (const auto& [name, node] : files_) all.emplace(name, node->data);
  return all;
}

void MemoryFileService::add_folder(std::string_view name) { folders_.insert(normal_name(name)); }

std::set<std::string> MemoryFileService::all_names() const {
  std::set<std::string> names(folders_.begin(), folders_.end());
  for (const auto& [name, node] : files_) names.insert(name);
  return names;
}

bool MemoryFileService::is_folder(std::string_view name) const {
  return folders_.contains(normal_name(name));
}

bool MemoryFileService::exists(std::string_view name) {
  return !unusable(name) && (is_file(name) || is_folder(name));
}

bool MemoryFileService::is_linked(std::string_view) { return false; }

// No permissions are stored, so the call comes down to its checks: both names must be files, and a
// folder counts as not found.
void MemoryFileService::copy_permissions(std::string_view from, std::string_view to) {
  refuse_unusable(from);
  refuse_unusable(to);
  if (!is_file(from) || !is_file(to)) throw Error(err::kFileNotFound);
}

void MemoryFileService::sync_folder_of(std::string_view) {}

std::unique_ptr<File> MemoryFileService::open(std::string_view name, OpenKind kind) {
  refuse_unusable(name);
  if (is_folder(name)) throw Error(err::kAccessDenied);
  const std::string key = normal_name(name);
  auto it = files_.find(key);
  const bool writer = kind != OpenKind::kRead;
  if (it == files_.end()) {
    if (kind == OpenKind::kRead) throw Error(err::kFileNotFound);
    it = files_.emplace(key, std::make_shared<Node>()).first;
  } else {
    if (kind == OpenKind::kWriteNew) throw Error(err::kFileExists);
    // Only writers shut each other out: a reader is admitted beside a writer, and a writer beside
    // readers. The test comes before the truncation, so a refused open leaves the bytes as they
    // were.
    if (writer && it->second->writers > 0) throw Error(err::kAccessDenied);
    if (kind == OpenKind::kWriteTruncate) {
      it->second->data.clear();
      // Counted even when the file was already empty, so the version changes with each truncating
      // open.
      ++it->second->changes;
    }
  }
  return std::make_unique<MemoryFile>(it->second, writer);
}

void MemoryFileService::remove(std::string_view name) {
  refuse_unusable(name);
  if (is_folder(name)) throw Error(err::kAccessDenied);
  const auto it = files_.find(normal_name(name));
  if (it == files_.end()) throw Error(err::kFileNotFound);
  // Drops the map's share only; the bytes last until the last open handle goes.
  files_.erase(it);
}

void MemoryFileService::replace(std::string_view from, std::string_view to) {
  refuse_unusable(from);
  refuse_unusable(to);
  const auto it = files_.find(normal_name(from));
  if (it == files_.end()) throw Error(err::kFileNotFound);
  if (is_folder(to)) throw Error(err::kAccessDenied);
  const std::string key = normal_name(to);
  // Both names are spellings of one file, such as "./a" and "a", so there is nothing to move.
  if (it->first == key) return;
  // Taken before the erase, which ends the iterator and the map's share of the node. The node
  // moves whole, so its version and writer count go along to the new name.
  auto node = it->second;
  files_.erase(it);
  files_.insert_or_assign(key, std::move(node));
}

bool MemoryFileService::is_file(std::string_view name) {
  return !unusable(name) && files_.contains(normal_name(name));
}

// Files in memory bear no read-only mark.
bool MemoryFileService::is_read_only(std::string_view) { return false; }

std::optional<std::string> MemoryFileService::full_path(std::string_view name) {
  if (unusable(name)) return std::nullopt;
  return "/mem/" + normal_name(name);
}

// The resolved name serves as the identity, since two spellings of one file resolve alike; a
// folder or a missing file gives an empty string.
std::string MemoryFileService::identity(std::string_view name) {
  return is_file(name) ? normal_name(name) : std::string();
}

std::vector<std::string> MemoryFileService::names_starting_with(std::string_view prefix) {
  std::vector<std::string> out;
  // The map is sorted, so the names with this prefix lie side by side from lower_bound on and the
  // loop ends at the first that differs.
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix);
       ++it) {
    out.push_back(it->first);
  }
  return out;
}

bool MemoryFileService::remove_unless_held(std::string_view name) {
  const auto it = files_.find(normal_name(name));
  if (it == files_.end()) throw Error(err::kFileNotFound);
  // Handles that only read do not hold a file; it is removed under them and they keep its bytes.
  if (it->second->writers > 0) return false;
  files_.erase(it);
  return true;
}

bool MemoryFileService::is_held(std::string_view name) {
  const auto it = files_.find(normal_name(name));
  if (it == files_.end()) throw Error(err::kFileNotFound);
  return it->second->writers > 0;
}

std::string MemoryFileService::version(std::string_view name) {
  const auto it = files_.find(normal_name(name));
  if (it == files_.end()) return {};
  return it->second->version();
}

// One lock per folder, as the system's: the folder part of the name.
std::unique_ptr<FolderLock> MemoryFileService::lock_folder_of(std::string_view name) {
  const std::string key = normal_name(name);
  const std::size_t slash = key.rfind('/');
  // "a/b/c" locks "a/b"; a name without a slash locks the empty folder name.
  std::string folder = slash == std::string::npos ? std::string() : key.substr(0, slash);
  // A folder already in the set is locked, which the caller learns from a null pointer, not an
  // error.
  if (!locked_folders_.insert(folder).second) return nullptr;
  return std::make_unique<FolderLock>(
      [this, folder = std::move(folder)] { locked_folders_.erase(folder); });
}

std::optional<std::string> MemoryFileService::link_target(std::string_view) { return std::nullopt; }

}  // namespace penmap::platform
