// The file services of Windows. The service itself is private to win32_file_service.cpp;
// this header holds its maker, its patience with files other programs hold, and what its
// tests check beside it.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "platform/file_service.h"

namespace penmap::platform {

// How long an open, replace or delete is tried again, in all, while another
// program (a virus scanner, a search indexer, a backup client, the program that made it
// finishing) holds the file for a moment. The waits between tries grow from the first.
inline constexpr std::chrono::milliseconds kHeldFilePatience{2000};
inline constexpr std::chrono::milliseconds kHeldFileFirstWait{10};

// The file services of Windows with that patience for held files (0: each call is tried
// once). make_system_file_service() gives them with kHeldFilePatience.
std::unique_ptr<FileService> make_win32_file_service(
    std::chrono::milliseconds patience = kHeldFilePatience);

// The waits between the tries of one call on a held file, in order: each twice the one
// before, the last cut so that they add up to patience.
std::vector<std::chrono::milliseconds> held_file_waits(std::chrono::milliseconds patience);

}  // namespace penmap::platform
