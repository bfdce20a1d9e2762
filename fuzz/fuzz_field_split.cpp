// split_fields over arbitrary lines: the fields are exactly the maximal runs of bytes above 0x20,
// at most 100 of them; error 9 exactly when there are more, error 6 exactly when the line
// is over 32,767 bytes (then nothing is stored); slot 0 and the slots above the count keep
// what they held. For both field forms, strings and views.
#include <cstdint>
#include <string>
#include <vector>

#include "errors/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "text/field_split.h"

namespace {

using penmap::Error;
using penmap::text::FieldArray;
using penmap::text::FieldViews;

// No field holds a byte of 0x20 or below, so these can never be mistaken for one.
const FieldArray& marks() {
  static const FieldArray a = [] {
    FieldArray m;
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = "\x01slot " + std::to_string(k);
    return m;
  }();
  return a;
}

FieldViews marked_views() {
  FieldViews v;
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = marks()[k];
  return v;
}

// One call of split_fields on a copy of before, checked against the runs of line.
// Returns the array after the call.
template <typename Fields>
Fields check_split(const std::string& line, const Fields& before) {
  const std::vector<std::string_view> runs = penmap::fuzz::runs(line, 101);
  Fields fields = before;
  std::int16_t count = -1;
  int error = 0;
  try {
    penmap::text::split_fields(line, fields, count);
  } catch (const Error& e) {
    error = e.number();
  }
  FUZZ_CHECK(fields[0] == before[0]);
  if (line.size() > penmap::fuzz::kLineLimit) {
    FUZZ_CHECK(error == penmap::err::kOverflow);
    FUZZ_CHECK(fields == before);
  } else if (runs.size() > 100) {
    FUZZ_CHECK(error == penmap::err::kSubscript);
    for (std::size_t k = 1; k <= 100; ++k) FUZZ_CHECK(fields[k] == runs[k - 1]);
  } else {
    FUZZ_CHECK(error == 0);
    FUZZ_CHECK(count >= 0 && static_cast<std::size_t>(count) == runs.size());
    for (std::size_t k = 1; k < fields.size(); ++k) {
      FUZZ_CHECK(fields[k] == (k <= runs.size() ? runs[k - 1] : before[k]));
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = penmap::fuzz::grown_input(data, size);
  const std::string tail = line.substr(line.size() / 2);
  // Both field forms; then the same array again, with a line of fewer fields: the old
  // slots above stay.
  const FieldArray first = check_split(line, marks());
  check_split(tail, first);
  const FieldViews first_views = check_split(line, marked_views());
  check_split(tail, first_views);
  return 0;
}
