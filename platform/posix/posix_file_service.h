// The file services of a POSIX system. The service itself is private to
// posix_file_service.cpp and reached through make_system_file_service(); this header holds
// what its tests check beside it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/file_service.h"

namespace penmap::platform {

// How much a file is written between two starts of its write-back to the disk (Linux's
// sync_file_range), so that the sync at its end waits for its last part only.
inline constexpr std::uint64_t kWritebackStep = 4 << 20;

// How long an open for writing waits, in all, while another writer holds the file's lock
// (a second start of the program writing the same file at the same moment).
inline constexpr std::chrono::milliseconds kLockPatience{2000};

// The file services of this system with early write-back every writeback_step bytes (0:
// none; the file goes to the disk at its sync alone) and that patience with a held lock (0:
// refused at once). make_system_file_service() gives them with kWritebackStep and
// kLockPatience.
std::unique_ptr<FileService> make_posix_file_service(std::uint64_t writeback_step,
                                                     std::chrono::milliseconds patience);

}  // namespace penmap::platform
