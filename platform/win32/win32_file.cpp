#include "platform/win32/win32_file.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "errors/error.h"
#include "platform/win32/win32_errors.h"

namespace penmap::platform {

namespace {

[[noreturn]] void raise_last_error() { throw error_of_win32(GetLastError()); }

constexpr std::size_t kMaxChunk = 1u << 30;

// Reads and writes go to the handle's own position, set first: a read or write given its
// offset in an OVERLAPPED asks the system to post its completion, which Wine does with a
// round trip to its server (some 50 us a call) even for a handle no port waits on. The
// handle is this file's alone, so its position is nobody else's.
class Win32File : public File {
 public:
  Win32File(std::unique_ptr<Handle> h, std::wstring path, std::shared_ptr<VolumeSerials> serials)
      : h_(std::move(h)), path_(std::move(path)), serials_(std::move(serials)) {}

  std::uint64_t size() override {
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(h_->get(), &n)) raise_last_error();
    return static_cast<std::uint64_t>(n.QuadPart);
  }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    seek(offset);
    std::size_t done = 0;
    while (done < n) {
      const auto chunk = static_cast<DWORD>(n - done < kMaxChunk ? n - done : kMaxChunk);
      DWORD got = 0;
      if (!ReadFile(h_->get(), buffer + done, chunk, &got, nullptr)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        raise_last_error();
      }
      if (got == 0) break;  // end of the file
      done += got;
    }
    return done;
  }

  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    seek(offset);
    std::size_t done = 0;
    while (done < n) {
      const auto chunk = static_cast<DWORD>(n - done < kMaxChunk ? n - done : kMaxChunk);
      DWORD put = 0;
      if (!WriteFile(h_->get(), data + done, chunk, &put, nullptr)) raise_last_error();
      if (put == 0) throw Error(err::kInternal);  // no progress and no reason given
      done += put;
    }
  }

  void sync() override {
    if (!FlushFileBuffers(h_->get())) raise_last_error();
  }

  std::string version() override {
    const auto facts = facts_of(h_->get());
    return facts ? version_text(serials_->of(path_, h_->get()), *facts) : std::string();
  }

 private:
  void seek(std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(h_->get(), to, nullptr, FILE_BEGIN)) raise_last_error();
  }

  std::unique_ptr<Handle> h_;
  std::wstring path_;
  std::shared_ptr<VolumeSerials> serials_;
};

}  // namespace

std::unique_ptr<File> make_win32_file(std::unique_ptr<Handle> h, std::wstring path,
                                      std::shared_ptr<VolumeSerials> serials) {
  return std::make_unique<Win32File>(std::move(h), std::move(path), std::move(serials));
}

}  // namespace penmap::platform
