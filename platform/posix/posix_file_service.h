// The file services of a POSIX system. The service itself is private to
// posix_file_service.cpp and reached through make_system_file_service(); this header holds
// what its tests check beside it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/file_service.h"

namespace penmap::platform {

// What the call that failed was doing: an input/output error is a read fault (54) while
// reading, a write fault (67) otherwise, as the system's error table maps them on Windows.
enum class Transfer { kReading, kOther };

// How much a file is written between two starts of its write-back to the disk (Linux's
// sync_file_range), so that the sync at its end waits for its last part only.
inline constexpr std::uint64_t kWritebackStep = 4 << 20;

// The file services of this system with early write-back every writeback_step bytes (0:
// none; the file goes to the disk at its sync alone). make_system_file_service() gives them
// with kWritebackStep. For the benchmark that weighs the two.
std::unique_ptr<FileService> make_posix_file_service(std::uint64_t writeback_step);

// Maps an errno value to the tool's error number.
int error_from_errno(int errno_value, Transfer transfer = Transfer::kOther);

}  // namespace penmap::platform
