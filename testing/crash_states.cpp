#include "testing/crash_states.h"

#include <optional>
#include <utility>

namespace penmap::platform {
namespace {

// A change to a file's data not yet synced: bytes at an offset, or the file emptied.
struct DataChange {
  bool truncate = false;
  std::uint64_t offset = 0;
  std::string bytes;
};

struct StoredFile {
  std::string synced;                // the bytes on disk
  std::vector<DataChange> unsynced;  // since the last sync, in order
};

// The names one folder operation sets: to a file, or to nothing.
using FolderChange = std::vector<std::pair<std::string, std::optional<std::size_t>>>;
using Names = std::map<std::string, std::size_t>;  // name to file

void apply(std::string& data, const DataChange& change) {
  if (change.truncate) {
    data.clear();
    return;
  }
  const auto from = static_cast<std::size_t>(change.offset);
  if (data.size() < from + change.bytes.size()) data.resize(from + change.bytes.size(), '\0');
  data.replace(from, change.bytes.size(), change.bytes);
}

void apply(Names& names, const FolderChange& change) {
  for (const auto& [name, file] : change) {
    if (file) {
      names[name] = *file;
    } else {
      names.erase(name);
    }
  }
}

// The bytes a file may hold after a power cut: its unsynced changes kept up to one of them,
// and that one cut short (after its first byte, or half-way).
std::vector<std::string> possible_data(const StoredFile& file) {
  std::vector<std::string> out;
  std::string data = file.synced;
  out.push_back(data);
  for (const DataChange& change : file.unsynced) {
    if (!change.truncate && change.bytes.size() >= 2) {
      for (const std::size_t cut : {std::size_t{1}, change.bytes.size() / 2}) {
        std::string torn = data;
        apply(torn, {false, change.offset, change.bytes.substr(0, cut)});
        out.push_back(std::move(torn));
      }
    }
    apply(data, change);
    out.push_back(data);
  }
  return out;
}

// The folder's names after a power cut: the synced ones with some of the changes since.
std::vector<Names> possible_names(const Names& synced, const std::vector<FolderChange>& changes,
                                  FolderPersistence persistence) {
  std::vector<Names> out;
  if (persistence == FolderPersistence::kInOrder) {
    Names names = synced;
    out.push_back(names);
    for (const FolderChange& change : changes) {
      apply(names, change);
      out.push_back(names);
    }
    return out;
  }
  const std::size_t subsets = std::size_t{1} << changes.size();
  for (std::size_t kept = 0; kept < subsets; ++kept) {
    Names names = synced;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if ((kept >> i) & 1) apply(names, changes[i]);
    }
    out.push_back(std::move(names));
  }
  return out;
}

class Disk {
 public:
  explicit Disk(const FolderFiles& before) {
    for (const auto& [name, bytes] : before) {
      names_[name] = files_.size();
      files_.push_back({bytes, {}});
    }
    synced_names_ = names_;
  }

  void take(std::size_t index, const FileCall& call) {
    using Kind = FileCall::Kind;
    if (call.error != 0 && !(call.kind == Kind::kWrite && !call.data.empty())) return;
    switch (call.kind) {
      case Kind::kOpen: {
        if (call.created) {
          names_[call.name] = files_.size();
          files_.push_back({});
          changes_.push_back({{call.name, names_[call.name]}});
        } else if (call.open_kind == OpenKind::kWriteTruncate) {
          files_[names_.at(call.name)].unsynced.push_back({true, 0, {}});
        }
        opened_[index] = names_.at(call.name);
        break;
      }
      case Kind::kWrite:
        files_[opened_.at(call.file)].unsynced.push_back({false, call.offset, call.data});
        break;
      case Kind::kSync: {
        StoredFile& file = files_[opened_.at(call.file)];
        for (const DataChange& change : file.unsynced) apply(file.synced, change);
        file.unsynced.clear();
        break;
      }
      case Kind::kRemove:
        names_.erase(call.name);
        changes_.push_back({{call.name, std::nullopt}});
        break;
      case Kind::kReplace: {
        const std::size_t file = names_.at(call.name);
        names_.erase(call.name);
        names_[call.to] = file;
        changes_.push_back({{call.name, std::nullopt}, {call.to, file}});
        break;
      }
      case Kind::kCopyPermissions:
        break;
      case Kind::kSyncFolder:
        synced_names_ = names_;
        changes_.clear();
        break;
    }
  }

  // Every state a power cut now could leave, into states.
  void cut(FolderPersistence persistence, std::set<FolderFiles>& states) const {
    for (const Names& names : possible_names(synced_names_, changes_, persistence)) {
      std::vector<std::pair<std::string, std::vector<std::string>>> choices;
      for (const auto& [name, file] : names)
        choices.emplace_back(name, possible_data(files_[file]));
      // Every combination of the files' possible data.
      std::vector<std::size_t> pick(choices.size(), 0);
      for (;;) {
        FolderFiles state;
        for (std::size_t i = 0; i < choices.size(); ++i) {
          state.emplace(choices[i].first, choices[i].second[pick[i]]);
        }
        states.insert(std::move(state));
        std::size_t i = 0;
        while (i < pick.size() && ++pick[i] == choices[i].second.size()) pick[i++] = 0;
        if (i == pick.size()) break;
      }
    }
  }

 private:
  std::vector<StoredFile> files_;
  Names names_;
  Names synced_names_;
  std::vector<FolderChange> changes_;          // since the folder's last sync
  std::map<std::size_t, std::size_t> opened_;  // the open's index in the log to its file
};

}  // namespace

CrashStates crash_states(const FolderFiles& before, const std::vector<FileCall>& log,
                         FolderPersistence persistence) {
  CrashStates out;
  Disk disk(before);
  for (std::size_t i = 0; i <= log.size(); ++i) {
    disk.cut(persistence, out.states);
    ++out.crash_points;
    if (i < log.size()) disk.take(i, log[i]);
  }
  return out;
}

std::set<FolderFiles> states_after(const FolderFiles& before, const std::vector<FileCall>& log,
                                   FolderPersistence persistence) {
  Disk disk(before);
  for (std::size_t i = 0; i < log.size(); ++i) disk.take(i, log[i]);
  std::set<FolderFiles> out;
  disk.cut(persistence, out);
  return out;
}

}  // namespace penmap::platform
