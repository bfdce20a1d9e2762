/*
 * Keeps files as shared nodes under their names and gives out handles that hold the node, not the
 * name. An open handle therefore goes on working after its file is removed, renamed or replaced,
 * and sees bytes written through other handles. Each writing handle counts itself in its node for
 * as long as it lives, and open refuses another writer while that count is above zero. Nothing
 * here locks against other threads.
 */
#include "platform/memory/memory_file_service.h"

#include <algorithm>
#include <cstring>

#include "errors/error.h"

namespace penmap::platform {

// One file's bytes and the number of handles that hold it for writing.
struct MemoryFileService::Node {
  std::string data;
  int writers = 0;
};

class MemoryFileService::MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<Node> node, bool writer) : node_(std::move(node)), writer_(writer) {
    if (writer_) ++node_->writers;
  }
  ~MemoryFile() override {
    if (writer_) --node_->writers;
  }
  // A copy would lower the writer count once more than it was raised.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::uint64_t size() override { return node_->data.size(); }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    const std::string& d = node_->data;
    // Comes first so that the cast cannot lose bits and the subtraction cannot wrap. With 10
    // bytes, offset 8 and n 5, the read returns 2.
    if (offset >= d.size()) return 0;
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t k = std::min(n, d.size() - from);
    std::memcpy(buffer, d.data() + from, k);
    return k;
  }

  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    if (!writer_) throw Error(err::kAccessDenied);
    std::string& d = node_->data;
    const std::size_t from = static_cast<std::size_t>(offset);
    // A write past the end fills the gap with zeros: 3 bytes, offset 5 and n 2 give 7 bytes, with
    // 3 and 4 zero. The replace then overwrites exactly n bytes and leaves the length alone.
    if (d.size() < from + n) d.resize(from + n, '\0');
    d.replace(from, n, data, n);
  }

  void sync() override {}

 private:
  std::shared_ptr<Node> node_;
  bool writer_;
};

MemoryFileService::MemoryFileService() = default;
MemoryFileService::~MemoryFileService() = default;

void MemoryFileService::set_bytes(std::string_view name, std::string bytes) {
  auto it = files_.find(name);
  // An existing node is kept and only its bytes change, so open handles see the new content and
  // the writer count stays right.
  if (it == files_.end()) it = files_.emplace(std::string(name), std::make_shared<Node>()).first;
  it->second->data = std::move(bytes);
}

std::optional<std::string> MemoryFileService::bytes(std::string_view name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second->data;
}

std::map<std::string, std::string> MemoryFileService::all_bytes() const {
  std::map<std::string, std::string> all;
  for (const auto& [name, node] : files_) all.emplace(name, node->data);
  return all;
}

bool MemoryFileService::exists(std::string_view name) { return files_.contains(name); }

bool MemoryFileService::is_linked(std::string_view) { return false; }

void MemoryFileService::copy_permissions(std::string_view from, std::string_view to) {
  if (!exists(from) || !exists(to)) throw Error(err::kFileNotFound);
}

void MemoryFileService::sync_folder_of(std::string_view) {}

std::unique_ptr<File> MemoryFileService::open(std::string_view name, OpenKind kind) {
  auto it = files_.find(name);
  const bool writer = kind != OpenKind::kRead;
  if (it == files_.end()) {
    if (kind == OpenKind::kRead) throw Error(err::kFileNotFound);
    it = files_.emplace(std::string(name), std::make_shared<Node>()).first;
  } else {
    if (kind == OpenKind::kWriteNew) throw Error(err::kFileExists);
    // Must precede the truncation below, or a refused open would already have emptied the file.
    // Readers are not counted and do not block a writer.
    if (writer && it->second->writers > 0) throw Error(err::kAccessDenied);
    if (kind == OpenKind::kWriteTruncate) it->second->data.clear();
  }
  return std::make_unique<MemoryFile>(it->second, writer);
}

void MemoryFileService::remove(std::string_view name) {
  const auto it = files_.find(name);
  if (it == files_.end()) throw Error(err::kFileNotFound);
  // Drops the name only; the bytes last until the last open handle on the node is gone.
  files_.erase(it);
}

void MemoryFileService::rename(std::string_view from, std::string_view to) {
  const auto it = files_.find(from);
  if (it == files_.end()) throw Error(err::kFileNotFound);
  // A file renamed to itself would otherwise be reported as kFileExists; a missing one has already
  // thrown above.
  if (from == to) return;
  if (files_.contains(to)) throw Error(err::kFileExists);
  // Take the node before erasing, as the erase invalidates the iterator.
  auto node = it->second;
  files_.erase(it);
  files_.emplace(std::string(to), std::move(node));
}

void MemoryFileService::replace(std::string_view from, std::string_view to) {
  const auto it = files_.find(from);
  if (it == files_.end()) throw Error(err::kFileNotFound);
  if (from == to) return;
  auto node = it->second;
  files_.erase(it);
  // Handles open on the old target keep its former node and bytes; a later open of that name gets
  // the moved one.
  files_.insert_or_assign(std::string(to), std::move(node));
}

bool MemoryFileService::is_file(std::string_view name) { return exists(name); }

// Files in memory bear no read-only mark.
bool MemoryFileService::is_read_only(std::string_view) { return false; }

std::optional<std::string> MemoryFileService::full_path(std::string_view name) {
  return "/mem/" + std::string(name);
}

// Without links a name is enough to identify a file; a missing file gives an empty string, not an
// error.
std::string MemoryFileService::identity(std::string_view name) {
  return exists(name) ? std::string(name) : std::string();
}

}  // namespace penmap::platform
