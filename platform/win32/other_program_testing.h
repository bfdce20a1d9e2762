// For tests: a handle another program holds on an existing file, closed at the end.
#pragma once

#include <windows.h>

#include <string>

namespace penmap::platform {

class OtherProgram {
 public:
  OtherProgram(const std::wstring& name, DWORD access, DWORD share)
      : h_(CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr)),
        error_(h_ == INVALID_HANDLE_VALUE ? GetLastError() : 0) {}
  ~OtherProgram() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  // The system error of the open, 0 when the file is open.
  DWORD error() const { return error_; }

 private:
  HANDLE h_;
  DWORD error_;
};

}  // namespace penmap::platform
