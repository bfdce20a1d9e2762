// For tests: the states of a folder that a power cut during a run could leave, from the log
// of the run's file-service calls (FaultyFileService) and the folder before it.
//
// A file's data reaches the disk at its sync; bytes written since may be lost, whole or in
// part (the writes since the sync are kept up to one of them, and that one may be cut short).
// Folder operations (a file made, renamed, replaced, removed) reach the disk at the folder's
// sync; those since may be lost as one of two models says.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/faulty_file_service.h"

namespace penmap::platform {

// The files of a folder: name to bytes.
using FolderFiles = std::map<std::string, std::string>;

enum class FolderPersistence {
  kInOrder,    // the folder operations persist in their order, as a journal keeps them
  kAnySubset,  // any of those since the folder's last sync may be lost, in any order
};

struct CrashStates {
  std::set<FolderFiles> states;  // distinct
  std::size_t crash_points =
      0;  // the moments between two calls, and before the first and after the last
};

// Every state a power cut at any moment of the logged run could leave. REQUIRES: log is the
// whole log of a run that started on before, in one folder.
CrashStates crash_states(const FolderFiles& before, const std::vector<FileCall>& log,
                         FolderPersistence persistence);

// The states a power cut right after the last call of the logged run could leave: what the
// run has put on disk by its end. REQUIRES: as crash_states.
std::set<FolderFiles> states_after(const FolderFiles& before, const std::vector<FileCall>& log,
                                   FolderPersistence persistence);

}  // namespace penmap::platform
