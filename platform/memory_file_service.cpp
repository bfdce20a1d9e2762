/*
 * Keeps files as byte strings in shared nodes and hands out handles that read and write those
 * nodes directly. A handle holds the node, not the map entry, so it goes on working after its file
 * is renamed, replaced or removed, or the service is gone. The write lock is a count in the node,
 * raised and dropped by the handles themselves. Faults and call records sit in one object shared
 * by the service and its handles, so a write budget runs across files.
 */
#include "platform/memory_file_service.h"

#include <algorithm>
#include <cstring>

#include "errors/error.h"

namespace penmap::platform {

// One file's bytes and the number of handles that hold it for writing.
struct MemoryFileService::Node {
  std::string data;
  int writers = 0;
};

// Shared by the service and its open files, which may outlive each other.
struct MemoryFileService::Faults {
  bool limited = false;
  std::size_t write_budget = 0;
  int write_error = 0;
  std::size_t write_calls = 0;
  std::size_t read_calls = 0;
  std::vector<std::string> calls;
};

class MemoryFileService::MemoryFile : public File {
 public:
  MemoryFile(std::string name, std::shared_ptr<Node> node, std::shared_ptr<Faults> faults,
             bool writer)
      : name_(std::move(name)),
        node_(std::move(node)),
        faults_(std::move(faults)),
        writer_(writer) {
    // The handle is the lock: it counts as a writer from here until its destructor, and copying is
    // deleted to keep that count true.
    if (writer_) ++node_->writers;
  }
  ~MemoryFile() override {
    if (writer_) --node_->writers;
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::uint64_t size() override { return node_->data.size(); }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    ++faults_->read_calls;
    const std::string& d = node_->data;
    // A read at or past the end gives 0 bytes, and this test keeps the subtraction below from
    // wrapping. In a file of 5 bytes, a read of 10 at offset 3 gives min(10, 2) = 2.
    if (offset >= d.size()) return 0;
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t k = std::min(n, d.size() - from);
    std::memcpy(buffer, d.data() + from, k);
    return k;
  }

  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    ++faults_->write_calls;
    if (!writer_) throw Error(err::kAccessDenied);
    std::size_t k = n;
    if (faults_->limited) {
      // With a budget of 5, a write of 3 leaves 2; a following write of 4 stores 2 bytes, leaves 0
      // and then raises write_error.
      k = std::min(n, faults_->write_budget);
      faults_->write_budget -= k;
    }
    std::string& d = node_->data;
    const std::size_t from = static_cast<std::size_t>(offset);
    // A write beyond the end fills the gap with zeros, which the budget does not count. Without
    // this, replace would throw for a start past the end.
    if (d.size() < from + k) d.resize(from + k, '\0');
    d.replace(from, k, data, k);
    if (k < n) throw Error(faults_->write_error);
  }

  void sync() override { faults_->calls.push_back("sync " + name_); }

 private:
  std::string name_;
  std::shared_ptr<Node> node_;
  std::shared_ptr<Faults> faults_;
  bool writer_;
};

MemoryFileService::MemoryFileService() : faults_(std::make_shared<Faults>()) {}
MemoryFileService::~MemoryFileService() = default;

// Bypasses locks, denials and the call record. An existing node is kept, so open handles see the
// new bytes and its writer count stays right.
void MemoryFileService::set_bytes(std::string_view name, std::string bytes) {
  auto it = files_.find(name);
  if (it == files_.end()) it = files_.emplace(std::string(name), std::make_shared<Node>()).first;
  it->second->data = std::move(bytes);
}

std::optional<std::string> MemoryFileService::bytes(std::string_view name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  return it->second->data;
}

bool MemoryFileService::exists(std::string_view name) { return files_.contains(name); }

void MemoryFileService::sync_folder_of(std::string_view name) {
  faults_->calls.push_back("sync-folder " + std::string(name));
}

void MemoryFileService::fail_writes_after(std::size_t bytes, int error_number) {
  faults_->limited = true;
  faults_->write_budget = bytes;
  faults_->write_error = error_number;
}

void MemoryFileService::deny(std::string_view name) { denied_.emplace(name); }

void MemoryFileService::fail_renames(int error_number) { rename_error_ = error_number; }

std::size_t MemoryFileService::write_calls() const { return faults_->write_calls; }
std::size_t MemoryFileService::read_calls() const { return faults_->read_calls; }
const std::vector<std::string>& MemoryFileService::calls() const { return faults_->calls; }

std::unique_ptr<File> MemoryFileService::open(std::string_view name, OpenKind kind) {
  // Indexed by the value of the open kind, so the order here must follow the enum's.
  static constexpr const char* kKindNames[] = {"read", "write-truncate", "read-write", "write-new"};
  faults_->calls.push_back("open " + std::string(name) + " " + kKindNames[static_cast<int>(kind)]);
  if (denied_.contains(name)) throw Error(err::kAccessDenied);
  auto it = files_.find(name);
  const bool writer = kind != OpenKind::kRead;
  if (it == files_.end()) {
    if (kind == OpenKind::kRead) throw Error(err::kFileNotFound);
    it = files_.emplace(std::string(name), std::make_shared<Node>()).first;
  } else {
    if (kind == OpenKind::kWriteNew) throw Error(err::kFileExists);
    // Tested before the clearing below, so a refused second writer leaves the bytes whole. Readers
    // neither take the lock nor are stopped by it.
    if (writer && it->second->writers > 0) throw Error(err::kAccessDenied);
    if (kind == OpenKind::kWriteTruncate) it->second->data.clear();
  }
  return std::make_unique<MemoryFile>(std::string(name), it->second, faults_, writer);
}

void MemoryFileService::remove(std::string_view name) {
  faults_->calls.push_back("remove " + std::string(name));
  const auto it = files_.find(name);
  if (it == files_.end()) throw Error(err::kFileNotFound);
  // Open handles keep the node alive; a file made later under this name gets a new node with no
  // writers.
  files_.erase(it);
}

void MemoryFileService::rename(std::string_view from, std::string_view to) {
  faults_->calls.push_back("rename " + std::string(from) + " " + std::string(to));
  if (rename_error_ != 0) throw Error(rename_error_);
  const auto it = files_.find(from);
  if (it == files_.end()) throw Error(err::kFileNotFound);
  // Must come before the target test, which would find the file itself and raise kFileExists.
  if (from == to) return;
  if (files_.contains(to)) throw Error(err::kFileExists);
  auto node = it->second;
  files_.erase(it);
  files_.emplace(std::string(to), std::move(node));
}

void MemoryFileService::replace(std::string_view from, std::string_view to) {
  faults_->calls.push_back("replace " + std::string(from) + " " + std::string(to));
  if (rename_error_ != 0) throw Error(rename_error_);
  const auto it = files_.find(from);
  if (it == files_.end()) throw Error(err::kFileNotFound);
  if (from == to) return;
  auto node = it->second;
  files_.erase(it);
  // The target's entry gives way even while a writer holds it; handles opened on it keep the old
  // node and its bytes.
  files_.insert_or_assign(std::string(to), std::move(node));
}

bool MemoryFileService::is_file(std::string_view name) { return exists(name); }

// Files in memory bear no read-only mark.
bool MemoryFileService::is_read_only(std::string_view) { return false; }

std::optional<std::string> MemoryFileService::full_path(std::string_view name) {
  return "/mem/" + std::string(name);
}

std::string MemoryFileService::identity(std::string_view name) {
  return exists(name) ? std::string(name) : std::string();
}

}  // namespace penmap::platform
