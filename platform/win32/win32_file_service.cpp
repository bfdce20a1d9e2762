#include "platform/win32/win32_file_service.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/error.h"
#include "platform/win32/file_facts.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

// The status of the last failed system call, finer than its error code (ntdll).
extern "C" __declspec(dllimport) LONG NTAPI RtlGetLastNtStatus();

namespace penmap::platform {

std::vector<std::chrono::milliseconds> held_file_waits(std::chrono::milliseconds patience) {
  std::vector<std::chrono::milliseconds> waits;
  std::chrono::milliseconds total{0};
  for (auto wait = kHeldFileFirstWait; total < patience; wait *= 2) {
    waits.push_back(std::min(wait, patience - total));
    total += waits.back();
  }
  return waits;
}

namespace {

[[noreturn]] void raise_last_error() { throw error_of_win32(GetLastError()); }

constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);

// True when the call that just failed with error met a file another program holds for a
// moment: without sharing it, with a part of it locked, or deleted while that program still
// has it open (the name goes when it lets go). Nothing else is tried again.
bool held_for_a_moment(DWORD error) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  return error == ERROR_ACCESS_DENIED && RtlGetLastNtStatus() == kStatusDeletePending;
}

// Calls attempt (true when it did its work) again while the file is held, after each of the
// waits of patience. Returns ERROR_SUCCESS, or the error of the last try, as GetLastError()
// has it too.
// also_held(error): true for a further error that means the file is held.
template <typename Attempt, typename AlsoHeld>
DWORD patiently(std::chrono::milliseconds patience, Attempt&& attempt, AlsoHeld&& also_held) {
  const std::vector<std::chrono::milliseconds> waits = held_file_waits(patience);
  for (std::size_t i = 0;; ++i) {
    if (attempt()) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (i == waits.size() || !(held_for_a_moment(error) || also_held(error))) {
      SetLastError(error);
      return error;
    }
    Sleep(static_cast<DWORD>(waits[i].count()));
  }
}
template <typename Attempt>
DWORD patiently(std::chrono::milliseconds patience, Attempt&& attempt) {
  return patiently(patience, attempt, [](DWORD) { return false; });
}

// The wide name of a code page 932 name.
std::optional<std::wstring> try_wide_name(std::string_view name) {
  auto wide = wide_of_cp932(name);
  // A NUL would silently cut the name short at the system call.
  if (!wide || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
  return wide;
}

std::wstring wide_name(std::string_view name) {
  auto wide = try_wide_name(name);
  if (!wide) throw Error(err::kBadFileName);
  return *std::move(wide);
}

// A handle that only asks about the file (no data access: no sharing rule refuses it).
// Folders open too.
Handle query_handle(const std::wstring& path) {
  return Handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<std::wstring> full_wide(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return std::nullopt;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);  // n counts the terminating NUL when the buffer was too small
  }
}

// A device ("NUL", "CON", "COM1", also "con.txt"): its full path is in the device
// namespace. Never opened, not even to ask: a serial port may keep the open waiting.
bool is_device(const std::wstring& path) {
  const auto full = full_wide(path);
  return full && full->starts_with(L"\\\\.\\");
}

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Names arrive as code page 932 bytes and go to the wide functions as UTF-16, so every name
// works whatever the system's code page; each open kind has the access and the sharing of its
// mode.
class Win32FileService : public FileService {
 public:
  // patience: how long a call is tried again while the file is held (0: once).
  explicit Win32FileService(std::chrono::milliseconds patience)
      : patience_(patience), serials_(std::make_shared<VolumeSerials>()) {}

  std::unique_ptr<File> open(std::string_view name, OpenKind kind) override {
    const std::wstring path = wide_name(name);
    if (is_device(path)) throw Error(err::kAccessDenied);
    // The access and the sharing of each mode: a reader lets others read and write, a writer
    // lets others only read.
    DWORD access = GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ;
    DWORD disposition = OPEN_ALWAYS;
    switch (kind) {
      case OpenKind::kRead:
        access = GENERIC_READ;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        disposition = OPEN_EXISTING;
        break;
      case OpenKind::kWriteTruncate:
        // Emptied only once the file is ours: a refused second writer must not destroy data.
        break;
      case OpenKind::kReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
      case OpenKind::kWriteNew:
        disposition = CREATE_NEW;
        break;
    }
    if (kind != OpenKind::kRead) {
      // Windows refuses to write a read-only file; so does this, even for an administrator
      // whom the system would let through (Wine run as root).
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw Error(err::kAccessDenied);
      }
    }
    HANDLE raw = INVALID_HANDLE_VALUE;
    const DWORD error = patiently(patience_, [&] {
      raw = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
      return raw != INVALID_HANDLE_VALUE;
    });
    auto h = std::make_unique<Handle>(raw);
    if (!h->valid()) {
      // A folder is never opened as a file, whatever the kind.
      if (is_folder(path)) throw Error(err::kAccessDenied);
      throw error_of_win32(error);
    }
    // Nor are pipes and the like.
    if (GetFileType(h->get()) != FILE_TYPE_DISK) throw Error(err::kAccessDenied);
    if (kind == OpenKind::kWriteTruncate) {
      LARGE_INTEGER zero{};
      if (!SetFilePointerEx(h->get(), zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h->get())) {
        raise_last_error();
      }
    }
    return make_win32_file(std::move(h), path, serials_);
  }

  void remove(std::string_view name) override {
    const std::wstring path = wide_name(name);
    if (patiently(patience_, [&] { return DeleteFileW(path.c_str()) != 0; }) != ERROR_SUCCESS) {
      raise_last_error();
    }
  }

  void replace(std::string_view from, std::string_view to) override {
    const std::wstring old_path = wide_name(from);
    const std::wstring new_path = wide_name(to);
    // Write-through: the move is on disk when the call returns. A target that another
    // program holds open (with read and write sharing, but not delete sharing) refuses the
    // move with ERROR_ACCESS_DENIED rather than a sharing violation: it is tried again like
    // any held file, unless the target really is a folder or read-only.
    const auto held_target = [&](DWORD error) {
      if (error != ERROR_ACCESS_DENIED) return false;
      const DWORD attributes = GetFileAttributesW(new_path.c_str());
      return attributes != INVALID_FILE_ATTRIBUTES &&
             (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
    };
    if (patiently(
            patience_,
            [&] {
              return MoveFileExW(old_path.c_str(), new_path.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            },
            held_target) != ERROR_SUCCESS) {
      raise_last_error();
    }
  }

  bool is_file(std::string_view name) override {
    const auto path = try_wide_name(name);
    if (!path || is_device(*path)) return false;
    const Handle h = query_handle(*path);
    if (!h.valid() || GetFileType(h.get()) != FILE_TYPE_DISK) return false;
    const auto facts = facts_of(h.get());
    return facts && (facts->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool is_read_only(std::string_view name) override {
    const auto path = try_wide_name(name);
    if (!path || is_device(*path)) return false;
    const DWORD attributes = GetFileAttributesW(path->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }

  bool exists(std::string_view name) override {
    // Reparse points (links) are not followed: their own attributes answer.
    const auto path = try_wide_name(name);
    return path && GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool is_linked(std::string_view name) override {
    const auto path = try_wide_name(name);
    if (!path || is_device(*path)) return false;
    const DWORD attributes = GetFileAttributesW(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    const Handle h = query_handle(*path);
    const auto facts = h.valid() ? facts_of(h.get()) : std::nullopt;
    return facts && (facts->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && facts->links > 1;
  }

  void copy_permissions(std::string_view from, std::string_view to) override {
    // A new file already has the rights its folder hands down, as the old one had; the marks
    // a user sets in Explorer go over. The archive mark stays set, as Windows sets it on a
    // file that changes, for backup programs to see.
    const std::wstring from_path = wide_name(from);
    const std::wstring to_path = wide_name(to);
    const DWORD old_marks = GetFileAttributesW(from_path.c_str());
    const DWORD new_marks = GetFileAttributesW(to_path.c_str());
    if (old_marks == INVALID_FILE_ATTRIBUTES || new_marks == INVALID_FILE_ATTRIBUTES) {
      throw Error(err::kFileNotFound);
    }
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    DWORD marks = (new_marks & ~kKept & ~FILE_ATTRIBUTE_NORMAL) | (old_marks & kKept);
    if (marks == 0) marks = FILE_ATTRIBUTE_NORMAL;
    if (marks != new_marks && !SetFileAttributesW(to_path.c_str(), marks)) raise_last_error();
  }

  void sync_folder_of(std::string_view) override {
    // Windows has no call that flushes a folder's entries: NTFS journals them itself.
  }

  std::optional<std::string> full_path(std::string_view name) override {
    const auto path = try_wide_name(name);
    if (!path) return std::nullopt;
    const auto full = full_wide(*path);
    if (!full) return std::nullopt;
    return cp932_of_wide(*full);
  }

  std::string identity(std::string_view name) override {
    const auto path = try_wide_name(name);
    if (!path) return {};
    return text_of(*path, identity_text);
  }

  char separator() const override { return '\\'; }
  bool files_apart() const override { return true; }

  std::vector<std::string> names_starting_with(std::string_view prefix) override {
    std::vector<std::string> out;
    const std::size_t cut = prefix.find_last_of("\\/:");
    const std::string_view folder_part =
        cut == std::string_view::npos ? std::string_view{} : prefix.substr(0, cut + 1);
    const auto pattern = try_wide_name(prefix);
    const auto start = try_wide_name(prefix.substr(folder_part.size()));
    if (!pattern || !start || start->empty()) return out;
    WIN32_FIND_DATAW found{};
    // Long names only: a short 8.3 name could match the pattern where the long one does not.
    HANDLE h = FindFirstFileExW((*pattern + L"*").c_str(), FindExInfoBasic, &found,
                                FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
      const std::wstring_view entry = found.cFileName;
      if (!entry.starts_with(*start)) continue;
      if (const auto cp932 = cp932_of_wide(entry)) out.push_back(std::string(folder_part) + *cp932);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return out;
  }

  bool remove_unless_held(std::string_view name) override {
    const std::wstring path = wide_name(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) raise_last_error();
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      throw Error(err::kAccessDenied);
    }
    // A writer of this program opens its file without delete sharing: while it lives, the
    // file cannot be deleted. Tried once: a held file is a live run's.
    if (DeleteFileW(path.c_str())) return true;
    if (held_for_a_moment(GetLastError())) return false;
    raise_last_error();
  }

  bool is_held(std::string_view name) override {
    const std::wstring path = wide_name(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) raise_last_error();
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      throw Error(err::kAccessDenied);
    }
    // A writer of this program shares its file without delete: while it lives, an open for
    // delete is refused, as its delete would be.
    const Handle h(CreateFileW(path.c_str(), DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.valid()) return false;
    if (held_for_a_moment(GetLastError())) return true;
    raise_last_error();
  }

  std::string version(std::string_view name) override {
    const auto path = try_wide_name(name);
    if (!path || is_device(*path)) return {};
    return text_of(*path, version_text);
  }

  // A named mutex of every session, keyed by the folder's volume and file index, so that
  // every spelling of the folder meets the same one; no file is made for it, and the system
  // drops it with the last handle, when the process ends at the latest (a mutex its dead
  // owner left is abandoned, and taken).
  std::unique_ptr<FolderLock> lock_folder_of(std::string_view name) override {
    const std::wstring path = wide_name(name);
    const auto full = full_wide(path);
    const std::size_t cut = full ? full->find_last_of(L"\\/") : std::wstring::npos;
    const std::string identity = cut == std::wstring::npos
                                     ? std::string()
                                     : text_of(full->substr(0, cut + 1), identity_text);
    // A folder the system tells nothing of is worked in without the lock.
    if (identity.empty()) return std::make_unique<FolderLock>();
    const std::string key = "Global\\penmap-run-" + identity;
    const std::wstring mutex_name(key.begin(), key.end());
    auto mutex = std::make_shared<Handle>(CreateMutexW(nullptr, FALSE, mutex_name.c_str()));
    if (!mutex->valid()) {
      // Another user's run holds one of that name, which this user may not open.
      if (GetLastError() == ERROR_ACCESS_DENIED) return nullptr;
      return std::make_unique<FolderLock>();
    }
    for (const auto wait : held_file_waits(patience_)) {
      if (taken(*mutex)) return locked(mutex);
      Sleep(static_cast<DWORD>(wait.count()));
    }
    if (taken(*mutex)) return locked(mutex);
    return nullptr;
  }

  // Links are rare on Windows: one is written through, as before.
  std::optional<std::string> link_target(std::string_view) override { return std::nullopt; }

 private:
  static bool taken(const Handle& mutex) {
    const DWORD got = WaitForSingleObject(mutex.get(), 0);
    return got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
  }
  static std::unique_ptr<FolderLock> locked(const std::shared_ptr<Handle>& mutex) {
    return std::make_unique<FolderLock>([mutex] { ReleaseMutex(mutex->get()); });
  }

  // The text text (identity_text or version_text) makes of the file or folder path; empty
  // when path names none.
  std::string text_of(const std::wstring& path, std::string (*text)(DWORD, const FileFacts&)) {
    const Handle h = query_handle(path);
    const auto facts = h.valid() ? facts_of(h.get()) : std::nullopt;
    return facts ? text(serials_->of(path, h.get()), *facts) : std::string();
  }

  std::chrono::milliseconds patience_;
  std::shared_ptr<VolumeSerials> serials_;
};

}  // namespace

std::unique_ptr<FileService> make_win32_file_service(std::chrono::milliseconds patience) {
  return std::make_unique<Win32FileService>(patience);
}

std::unique_ptr<FileService> make_system_file_service() { return make_win32_file_service(); }

}  // namespace penmap::platform
