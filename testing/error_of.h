// For tests: the number of the error a call raises.
#pragma once

#include <functional>

#include "errors/error.h"

namespace penmap {

// The error number f raises, 0 when it raises none.
inline int error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace penmap
