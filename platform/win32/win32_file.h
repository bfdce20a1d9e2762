// An open file of the Windows file services.
#pragma once

#include <memory>
#include <string>

#include "platform/file_service.h"
#include "platform/win32/file_facts.h"
#include "platform/win32/handle.h"

namespace penmap::platform {

// The file h, opened by the name path (for the serial of its volume, from serials).
// REQUIRES: h is valid, a disk file opened without FILE_FLAG_OVERLAPPED.
std::unique_ptr<File> make_win32_file(std::unique_ptr<Handle> h, std::wstring path,
                                      std::shared_ptr<VolumeSerials> serials);

}  // namespace penmap::platform
