// What an error is about: the file a failed call worked on, the part that file plays for
// the program, and the line it stopped on. The error report's Help is built from it.
#pragma once

#include <string>
#include <string_view>

namespace penmap {

// The part a file plays for the program, which decides what the Help says of it.
enum class FileRole {
  kNone,               // the call works on no file
  kDrawing,            // "kuv_temp.pt"
  kHeader,             // "kuv_temp.txt"
  kWorkingCopy,        // "kuv_temp.pt1" or "kuv_temp.tmp", left by an earlier version
  kNewFile,            // a new file of a run's own beside the file of original
  kChanged,            // an exchange file another program changed during the run
  kOtherRun,           // the drawing of file, which another conversion in the folder converts
  kDefinition,         // a definition file being loaded
  kDefaultDefinition,  // the default definition file written at every start
  kSettings,           // the settings file
};

// What the system told of a failed call beyond its error number, where the Help's advice
// depends on it.
enum class SystemCause {
  kNone,
  kDeviceFault,        // the disk or the network failed the transfer (an input/output error)
  kOtherOwner,         // the file belongs to another user: only they or an administrator can
                       // change it
  kFolderTakesNoFile,  // the folder refuses a new file whatever its modes (immutable)
};

// Names are code page 932, as the program holds them.
struct ErrorSubject {
  FileRole role = FileRole::kNone;
  std::string file;        // empty for kNone
  std::string original;    // for a working copy or a new file: the file it stands for
  int line = 0;            // the line of file the call stopped on; 0 when none
  bool read_only = false;  // the program found file's read-only mark itself
  SystemCause cause = SystemCause::kNone;
  std::string owner;  // kOtherOwner: the user the file belongs to, or their number
};

// The subject of an error about file, of role; original for a working copy or a new file.
inline ErrorSubject subject_of(FileRole role, std::string_view file,
                               std::string_view original = {}) {
  ErrorSubject s;
  s.role = role;
  s.file = file;
  s.original = original;
  return s;
}

}  // namespace penmap
