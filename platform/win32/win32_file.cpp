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
    touch_filled_pages(offset, buffer, n);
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
  // Writes a byte in each page of buffer that the read of n bytes at offset is to fill, so
  // that a page not used yet is given to the process there and then. Wine's ReadFile reads
  // each page of the buffer before it writes it: a page never used is first mapped to the
  // shared zero page and then copied, and each copy has the system flush the page tables of
  // the processors the program's other threads run on (7 ms of a run on a drawing of 1,000,000
  // records, which reads into new buffers at first). Only bytes the read overwrites are
  // written, unless another program shortens the file meanwhile.
  void touch_filled_pages(std::uint64_t offset, char* buffer, std::size_t n) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h_->get(), &size) || static_cast<std::uint64_t>(size.QuadPart) <= offset) {
      return;
    }
    const std::uint64_t left = static_cast<std::uint64_t>(size.QuadPart) - offset;
    const std::size_t filled = left < n ? static_cast<std::size_t>(left) : n;
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    for (std::uintptr_t page = (start + kPage - 1) & ~(kPage - 1); page < start + filled;
         page += kPage) {
      *reinterpret_cast<volatile char*>(page) = 0;
    }
  }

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
