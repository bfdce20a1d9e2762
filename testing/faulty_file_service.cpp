/*
 * Numbers, logs and can fail the calls that open or change something in another file service. Such
 * a call goes through State::begin, which takes the next log index and may raise, and then
 * State::run, which makes the inner call and notes its error. Opened files share the service's
 * State, so their writes and syncs join the same log and point back to the open that gave them.
 * Looks go to the inner service without a log entry, and reads are only counted.
 */
#include "testing/faulty_file_service.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "errors/error.h"

namespace penmap::platform {
namespace {

FileCall call_of(FileCall::Kind kind, std::string_view name, std::string_view to = {}) {
  FileCall call;
  call.kind = kind;
  call.name = name;
  call.to = to;
  return call;
}

}  // namespace

// Shared by the service and its open files, which may outlive each other.
struct FaultyFileService::State {
  std::vector<FileCall> log;
  // The transparent comparator lets open look up a string_view without building a string.
  std::set<std::string, std::less<>> denied;
  bool writes_limited = false;
  std::size_t write_budget = 0;
  int write_error = 0;
  // An index into log. Since failed calls are logged too, they use up a number like the others.
  std::optional<std::size_t> failing_call;
  std::optional<std::size_t> paused_call;
  std::function<void()> act;
  bool act_before = true;
  bool no_locks = false;
  std::size_t read_calls = 0;

  // Logs call; raises when it is the one to fail. Returns its index in the log.
  std::size_t begin(FileCall call) {
    const std::size_t index = log.size();
    // std::exchange empties act before running it, so it runs at most once. This comes before the
    // failure check, so an act set for before the call runs even when that same call is the one to
    // fail.
    if (paused_call && *paused_call == index && act_before && act) std::exchange(act, nullptr)();
    if (failing_call && *failing_call == index) call.error = error_for(call.kind);
    // The entry is stored with its error before the throw, so a call made to fail still shows in
    // the log. With failing_call at 2, the third logged call raises and the next one gets index 3.
    log.push_back(std::move(call));
    if (log.back().error != 0) throw Error(log.back().error);
    return index;
  }
  // Runs body for the call at index, noting the error it raises; then the act meant for
  // right after it.
  template <typename Body>
  auto run(std::size_t index, Body&& body) -> decltype(body()) {
    // A void result cannot be held in a variable while act_after runs, so the two cases need
    // separate branches. In both, an error from body skips act_after: the act runs only after a
    // call that returned.
    if constexpr (std::is_void_v<decltype(body())>) {
      noting(index, body);
      act_after(index);
    } else {
      auto result = noting(index, body);
      act_after(index);
      return result;
    }
  }
  template <typename Body>
  auto noting(std::size_t index, Body&& body) -> decltype(body()) {
    try {
      return body();
    } catch (const Error& e) {
      // Only an Error is noted; another exception type would pass through and leave the entry's
      // error at 0.
      log[index].error = e.number();
      throw;
    }
  }
  void act_after(std::size_t index) {
    if (paused_call && *paused_call == index && !act_before && act) std::exchange(act, nullptr)();
  }
};

class FaultyFileService::FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> inner, std::shared_ptr<State> state, std::size_t opened)
      : inner_(std::move(inner)), state_(std::move(state)), opened_(opened) {}

  std::uint64_t size() override { return inner_->size(); }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    ++state_->read_calls;
    return inner_->read_at(offset, buffer, n);
  }

  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    State& s = *state_;
    std::size_t k = n;
    // With a budget of 5, a write of 8 bytes gets k = 5: five bytes reach the inner file, the
    // budget drops to 0 and the write raises. A following write of 3 gets k = 0 and raises as
    // well. A write that exactly fits the budget succeeds.
    if (s.writes_limited) k = std::min(n, s.write_budget);
    // The file keeps no name of its own; it reads it from the entry of its open, which stays valid
    // because entries are never removed from the log.
    FileCall call = call_of(FileCall::Kind::kWrite, s.log[opened_].name);
    call.file = opened_;
    call.offset = offset;
    const std::size_t index = s.begin(std::move(call));
    s.run(index, [&] { inner_->write_at(offset, data, k); });
    // Filled in only once the inner write has returned, so a write that failed there keeps empty
    // data and spends no budget. The replay in crash_states relies on this: it skips a failed
    // write with empty data but applies the stored part of a short one.
    s.log[index].data.assign(data, k);
    if (s.writes_limited) s.write_budget -= k;
    if (k < n) {
      // Set by hand because the inner write of k bytes succeeded, so run noted no error. An act
      // meant for after the call has already run by now.
      s.log[index].error = s.write_error;
      throw Error(s.write_error);
    }
  }

  void sync() override {
    FileCall call = call_of(FileCall::Kind::kSync, state_->log[opened_].name);
    call.file = opened_;
    const std::size_t index = state_->begin(std::move(call));
    state_->run(index, [&] { inner_->sync(); });
  }

  std::string version() override { return inner_->version(); }

 private:
  std::unique_ptr<File> inner_;
  std::shared_ptr<State> state_;
  std::size_t opened_;
};

FaultyFileService::FaultyFileService(FileService& inner)
    : inner_(inner), state_(std::make_shared<State>()) {}
FaultyFileService::~FaultyFileService() = default;

void FaultyFileService::deny(std::string_view name) { state_->denied.emplace(name); }

void FaultyFileService::fail_writes_after(std::size_t bytes, int error_number) {
  // A later call replaces the remaining budget and the error; it does not add to them.
  state_->writes_limited = true;
  state_->write_budget = bytes;
  state_->write_error = error_number;
}

void FaultyFileService::fail_call(std::size_t k) { state_->failing_call = k; }

void FaultyFileService::at_call(std::size_t k, Moment moment, std::function<void()> act) {
  // There is room for one act only, so a second at_call replaces the first.
  state_->paused_call = k;
  state_->act_before = moment == Moment::kBefore;
  state_->act = std::move(act);
}

void FaultyFileService::give_no_locks() { state_->no_locks = true; }

int FaultyFileService::error_for(FileCall::Kind kind) {
  switch (kind) {
    case FileCall::Kind::kWrite:
    case FileCall::Kind::kSync:
    case FileCall::Kind::kSyncFolder:
      return err::kDiskFull;
    default:
      return err::kAccessDenied;
  }
}

// Every write_at is logged, failed ones too.
std::size_t FaultyFileService::write_calls() const {
  return static_cast<std::size_t>(
      std::count_if(state_->log.begin(), state_->log.end(),
                    [](const FileCall& c) { return c.kind == FileCall::Kind::kWrite; }));
}
std::size_t FaultyFileService::read_calls() const { return state_->read_calls; }
const std::vector<FileCall>& FaultyFileService::log() const { return state_->log; }

std::string FaultyFileService::describe(const FileCall& c) {
  // Indexed by the value of open_kind, so the order must match the enumerators of OpenKind.
  static constexpr const char* kKindNames[] = {"read", "write-truncate", "read-write", "write-new"};
  switch (c.kind) {
    case FileCall::Kind::kOpen:
      return "open " + c.name + " " + kKindNames[static_cast<int>(c.open_kind)];
    case FileCall::Kind::kWrite:
      return "write " + c.name + " at " + std::to_string(c.offset);
    case FileCall::Kind::kSync:
      return "sync " + c.name;
    case FileCall::Kind::kRemove:
      return "remove " + c.name;
    case FileCall::Kind::kReplace:
      return "replace " + c.name + " " + c.to;
    case FileCall::Kind::kCopyPermissions:
      return "copy-permissions " + c.name + " " + c.to;
    case FileCall::Kind::kSyncFolder:
      // Leaves the switch for the return below, which gives the function a result on every path.
      break;
  }
  return "sync-folder " + c.name;
}

std::vector<std::string> FaultyFileService::calls() const {
  std::vector<std::string> out;
  for (const FileCall& c : state_->log) {
    // Writes are left out, so positions in this list are not the call numbers that fail_call and
    // at_call take.
    if (c.kind != FileCall::Kind::kWrite) out.push_back(describe(c));
  }
  return out;
}

std::unique_ptr<File> FaultyFileService::open(std::string_view name, OpenKind kind) {
  // Must be asked before the open, which may itself make the file. A failed open of a missing name
  // also logs created as true, but its error makes crash_states skip the entry.
  const bool created = !inner_.exists(name);
  FileCall call = call_of(FileCall::Kind::kOpen, name);
  call.open_kind = kind;
  call.created = created;
  const std::size_t index = state_->begin(std::move(call));
  // Checked after begin, so a denied open still takes a number and appears in the log. The inner
  // service is not asked to open it, and the error is set here because run is not reached.
  if (state_->denied.contains(name)) {
    state_->log[index].error = err::kAccessDenied;
    throw Error(err::kAccessDenied);
  }
  auto file = state_->run(index, [&] { return inner_.open(name, kind); });
  // The open's index goes with the file, and its writes and syncs log it as their file.
  return std::make_unique<FaultyFile>(std::move(file), state_, index);
}

void FaultyFileService::remove(std::string_view name) {
  const std::size_t index = state_->begin(call_of(FileCall::Kind::kRemove, name));
  state_->run(index, [&] { inner_.remove(name); });
}

void FaultyFileService::replace(std::string_view from, std::string_view to) {
  const std::size_t index = state_->begin(call_of(FileCall::Kind::kReplace, from, to));
  state_->run(index, [&] { inner_.replace(from, to); });
}

void FaultyFileService::copy_permissions(std::string_view from, std::string_view to) {
  const std::size_t index = state_->begin(call_of(FileCall::Kind::kCopyPermissions, from, to));
  state_->run(index, [&] { inner_.copy_permissions(from, to); });
}

void FaultyFileService::sync_folder_of(std::string_view name) {
  const std::size_t index = state_->begin(call_of(FileCall::Kind::kSyncFolder, name));
  state_->run(index, [&] { inner_.sync_folder_of(name); });
}

// Logged as a remove; one that finds the file held removes nothing and is logged as refused.
bool FaultyFileService::remove_unless_held(std::string_view name) {
  const std::size_t index = state_->begin(call_of(FileCall::Kind::kRemove, name));
  const bool removed = state_->run(index, [&] {
    // Thrown inside the body so that noting records the error in the entry.
    if (state_->no_locks) throw Error(err::kInternal);
    return inner_.remove_unless_held(name);
  });
  // A held file is reported by false, not by an exception, so run has nothing to note and the
  // refusal is written here.
  if (!removed) state_->log[index].error = err::kAccessDenied;
  return removed;
}

bool FaultyFileService::is_held(std::string_view name) {
  if (state_->no_locks) throw Error(err::kInternal);
  return inner_.is_held(name);
}

std::unique_ptr<FolderLock> FaultyFileService::lock_folder_of(std::string_view name) {
  // Callers still get a lock object, but the inner service is not asked for one.
  if (state_->no_locks) return std::make_unique<FolderLock>();
  return inner_.lock_folder_of(name);
}

// This and the looks below leave no log entry, so adding or dropping one in the code under test
// does not shift the call numbers.
std::vector<std::string> FaultyFileService::names_starting_with(std::string_view prefix) {
  return inner_.names_starting_with(prefix);
}
std::string FaultyFileService::version(std::string_view name) { return inner_.version(name); }
std::optional<std::string> FaultyFileService::link_target(std::string_view name) {
  return inner_.link_target(name);
}

bool FaultyFileService::is_file(std::string_view name) { return inner_.is_file(name); }
bool FaultyFileService::is_read_only(std::string_view name) { return inner_.is_read_only(name); }
bool FaultyFileService::exists(std::string_view name) { return inner_.exists(name); }
bool FaultyFileService::is_linked(std::string_view name) { return inner_.is_linked(name); }
std::optional<std::string> FaultyFileService::full_path(std::string_view name) {
  return inner_.full_path(name);
}
std::string FaultyFileService::identity(std::string_view name) { return inner_.identity(name); }
char FaultyFileService::separator() const { return inner_.separator(); }

}  // namespace penmap::platform
