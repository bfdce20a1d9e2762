// The one text file a check reads, opened the way the loader and the record loop open it.
#pragma once

#include <string_view>

#include "errors/error.h"
#include "text/text_file.h"

namespace penmap::check {

// The file number the checks read under.
inline constexpr int kFile = 1;

// Opens name for reading as file kFile. Returns the error number when it cannot be opened,
// else 0.
inline int open_input(text::TextFiles& files, std::string_view name) {
  try {
    files.open(name, text::Mode::kInput, kFile);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace penmap::check
