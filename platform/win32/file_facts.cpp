#include "platform/win32/file_facts.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace penmap::platform {

namespace {

// The file's index, as NtQueryInformationFile tells it (FileInternalInformation); the
// Win32 functions tell it only with the volume's serial.
struct InternalInformation {
  LARGE_INTEGER index;
};
constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);

std::uint64_t u64(LARGE_INTEGER n) { return static_cast<std::uint64_t>(n.QuadPart); }

// The serial the volume of h tells, as GetFileInformationByHandle gives it: 0 when it tells
// none.
DWORD serial_of(HANDLE h) {
  DWORD serial = 0;
  if (!GetVolumeInformationByHandleW(h, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return 0;
  }
  return serial;
}

// The root of the volume that holds path; nullopt when the system cannot tell.
std::optional<std::wstring> volume_of(const std::wstring& path) {
  std::vector<wchar_t> root(path.size() + MAX_PATH + 1);
  if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return std::nullopt;
  }
  return std::wstring(root.data());
}

}  // namespace

std::optional<FileFacts> facts_of(HANDLE h) {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  InternalInformation internal{};
  IO_STATUS_BLOCK io{};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) ||
      !NT_SUCCESS(
          NtQueryInformationFile(h, &io, &internal, sizeof internal, kFileInternalInformation))) {
    return std::nullopt;
  }
  return FileFacts{.attributes = basic.FileAttributes,
                   .links = standard.NumberOfLinks,
                   .index = u64(internal.index),
                   .size = u64(standard.EndOfFile),
                   .changed = u64(basic.LastWriteTime)};
}

std::string identity_text(DWORD serial, const FileFacts& facts) {
  return std::to_string(serial) + ":" + std::to_string(facts.index);
}

std::string version_text(DWORD serial, const FileFacts& facts) {
  return identity_text(serial, facts) + ":" + std::to_string(facts.size) + ":" +
         std::to_string(facts.changed);
}

DWORD VolumeSerials::of(const std::wstring& path, HANDLE h) {
  const auto volume = volume_of(path);
  if (!volume) return serial_of(h);
  const ULONGLONG now = GetTickCount64();
  const auto kept = kept_.find(*volume);
  if (kept != kept_.end() && now - kept->second.asked_at < kKeptMs) return kept->second.serial;
  const DWORD serial = serial_of(h);
  kept_[*volume] = Kept{.serial = serial, .asked_at = now};
  return serial;
}

}  // namespace penmap::platform
