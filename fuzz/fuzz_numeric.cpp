// Numeric conversion of arbitrary texts and the rounding into a 16-bit integer: no crash,
// only error 6, and the values of a plain model; the integer shortcut agrees with both.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "errors/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "text/strings.h"

namespace {

using penmap::Error;
using penmap::fuzz::NumberModel;

// to_integer agrees with the model's rounding, or raises 6 exactly when that has no value.
void check_to_integer(double v) {
  const std::optional<std::int16_t> expected = penmap::fuzz::round_half_even(v);
  try {
    const std::int16_t got = penmap::text::to_integer(v);
    FUZZ_CHECK(expected.has_value() && got == *expected);
  } catch (const Error& e) {
    FUZZ_CHECK(e.number() == penmap::err::kOverflow);
    FUZZ_CHECK(!expected.has_value());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberModel model = penmap::fuzz::number_model(text);

  double value = 0;
  try {
    value = penmap::text::numeric_value(text);
  } catch (const Error& e) {
    FUZZ_CHECK(e.number() == penmap::err::kOverflow);
    FUZZ_CHECK(model.kind == NumberModel::kOverflow || model.kind == NumberModel::kUnsure);
    value = NAN;
  }
  if (!std::isnan(value)) {
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(model.kind != NumberModel::kOverflow);
    if (model.kind == NumberModel::kValue) FUZZ_CHECK(value == model.value);
    if (model.kind == NumberModel::kTiny) FUZZ_CHECK(value == 0 || value == model.value);
    check_to_integer(value);
  }

  // The shortcut for plain integers gives what the general path gives.
  int general_error = 0;
  std::int16_t general = 0;
  try {
    general = penmap::text::to_integer(penmap::text::numeric_value(text));
  } catch (const Error& e) {
    general_error = e.number();
  }
  try {
    const std::int16_t v = penmap::text::integer_value(text);
    FUZZ_CHECK(general_error == 0 && v == general);
  } catch (const Error& e) {
    FUZZ_CHECK(e.number() == general_error);
  }

  // Any double, NaN and infinities included, stored as an integer.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    check_to_integer(raw);
  }

  // The number text of an integer reads back as that integer.
  if (size >= 2) {
    const auto n = static_cast<std::int16_t>((data[0] << 8) | data[1]);
    const std::string written = penmap::text::number_text(n);
    FUZZ_CHECK(penmap::text::numeric_value(written) == n);
    FUZZ_CHECK(penmap::text::to_integer(penmap::text::numeric_value(written)) == n);
  }
  return 0;
}
