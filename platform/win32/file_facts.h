// What the system tells of a file or folder through an open handle, and the texts the file
// services make of it: a file's identity and its version.
//
// GetFileInformationByHandle tells all of it in one call, but asks the volume for its serial
// number each time: under Wine that is a round trip to its mount manager, some 0.6 ms, where
// each other fact costs a microsecond. So the facts are asked one by one and the serials are
// kept for a moment (VolumeSerials); the texts stay what GetFileInformationByHandle's answer
// gives, so that other runs meet the same run lock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace penmap::platform {

struct FileFacts {
  DWORD attributes = 0;
  DWORD links = 0;
  std::uint64_t index = 0;    // the file's index on its volume
  std::uint64_t size = 0;     // bytes
  std::uint64_t changed = 0;  // the time of the last change of its data, in FILETIME units
};

// The facts of the file or folder h (opened with at least FILE_READ_ATTRIBUTES); nullopt
// when the system tells them not.
std::optional<FileFacts> facts_of(HANDLE h);

// The volume and the file's index: the same for every spelling of its name, whatever the
// letter case.
std::string identity_text(DWORD serial, const FileFacts& facts);
// A file's version: its identity, size and time of last change.
std::string version_text(DWORD serial, const FileFacts& facts);

// The serial numbers of the volumes, by the path of each volume's root (GetVolumePathNameW),
// each kept for kKeptMs after it was asked, so that a disk changed under the same drive letter
// meanwhile is seen. Not safe for concurrent use (the file services' rule).
class VolumeSerials {
 public:
  static constexpr ULONGLONG kKeptMs = 1000;

  // The serial of the volume that holds path, which h is open on: the one kept for its
  // volume, else the system's answer for h (then kept).
  DWORD of(const std::wstring& path, HANDLE h);

 private:
  struct Kept {
    DWORD serial;
    ULONGLONG asked_at;  // GetTickCount64()
  };
  std::map<std::wstring, Kept> kept_;
};

}  // namespace penmap::platform
