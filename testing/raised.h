// For tests: the error a call raises together with what it is about, as one value that
// tables of cases can hold and compare.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "errors/error.h"

namespace penmap {

struct Raised {
  Raised() = default;
  Raised(int number_raised, FileRole role_of, std::string file_of, int line_of = 0,
         std::string original_of = {})
      : number(number_raised),
        role(role_of),
        file(std::move(file_of)),
        original(std::move(original_of)),
        line(line_of) {}

  int number = 0;  // 0 when the call raised none
  FileRole role = FileRole::kNone;
  std::string file;
  std::string original;
  int line = 0;
  bool operator==(const Raised&) const = default;
};

inline Raised raised_by(const Error& e) {
  const ErrorSubject& s = e.subject();
  return Raised(e.number(), s.role, s.file, s.line, s.original);
}

// What f raises; {} when it raises nothing.
inline Raised raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return raised_by(e);
  }
  return {};
}

inline std::ostream& operator<<(std::ostream& out, const Raised& r) {
  return out << "error " << r.number << " about role " << static_cast<int>(r.role) << " file '"
             << r.file << "' original '" << r.original << "' line " << r.line;
}

}  // namespace penmap
