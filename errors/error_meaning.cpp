/*
 * Looks up an error number's words in the kErrorMeanings table, in either encoding. Both lookups
 * share find, so they fall back to the general text for the same numbers.
 */
#include "errors/error_meaning.h"

#include <algorithm>
#include <iterator>

#include "messages/errors.h"

namespace penmap {
namespace {

using messages::ErrorMeaning;
using messages::kErrorMeanings;

// The first entry with the number wins; null when there is none, which callers must test.
const ErrorMeaning* find(int number) {
  const auto* it = std::find_if(std::begin(kErrorMeanings), std::end(kErrorMeanings),
                                [number](const ErrorMeaning& m) { return m.number == number; });
  return it == std::end(kErrorMeanings) ? nullptr : it;
}

}  // namespace

std::string_view error_meaning(int number) {
  const ErrorMeaning* m = find(number);
  return m ? m->cp932 : messages::kErrorOther;
}

std::string_view error_meaning_utf8(int number) {
  const ErrorMeaning* m = find(number);
  return m ? m->utf8 : messages::kErrorOtherUtf8;
}

}  // namespace penmap
