// For tests: a file that hands every call on to another and counts what a test looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/file_service.h"

namespace penmap::platform {

// Counts one in *open while it lives, and the bytes it reads in *bytes_read; either may be
// null. REQUIRES: the counters outlive it.
class CountedFile : public File {
 public:
  CountedFile(std::unique_ptr<File> inner, int* open, std::uint64_t* bytes_read = nullptr)
      : inner_(std::move(inner)), open_(open), bytes_read_(bytes_read) {
    if (open_) ++*open_;
  }
  ~CountedFile() override {
    if (open_) --*open_;
  }
  CountedFile(const CountedFile&) = delete;
  CountedFile& operator=(const CountedFile&) = delete;

  std::uint64_t size() override { return inner_->size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
    const std::size_t got = inner_->read_at(offset, buffer, n);
    if (bytes_read_) *bytes_read_ += got;
    return got;
  }
  void write_at(std::uint64_t offset, const char* data, std::size_t n) override {
    inner_->write_at(offset, data, n);
  }
  void sync() override { inner_->sync(); }
  std::string version() override { return inner_->version(); }

 private:
  std::unique_ptr<File> inner_;
  int* open_;
  std::uint64_t* bytes_read_;
};

}  // namespace penmap::platform
