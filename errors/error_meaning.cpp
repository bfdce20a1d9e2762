#include "errors/error_meaning.h"

#include <algorithm>
#include <iterator>

#include "errors/error.h"
#include "messages/errors.h"

namespace penmap {
namespace {

struct Meaning {
  int number;
  std::string_view cp932;
  std::string_view utf8;
};

#define PENMAP_MEANING(n) \
  { n, messages::kError##n, messages::kError##n##Utf8 }
constexpr Meaning kMeanings[] = {
    PENMAP_MEANING(5),  PENMAP_MEANING(6),  PENMAP_MEANING(7),  PENMAP_MEANING(9),
    PENMAP_MEANING(15), PENMAP_MEANING(27), PENMAP_MEANING(50), PENMAP_MEANING(51),
    PENMAP_MEANING(52), PENMAP_MEANING(54), PENMAP_MEANING(55), PENMAP_MEANING(57),
    PENMAP_MEANING(62), PENMAP_MEANING(63), PENMAP_MEANING(64), PENMAP_MEANING(66),
    PENMAP_MEANING(67), PENMAP_MEANING(72), PENMAP_MEANING(75),
};
#undef PENMAP_MEANING

const Meaning* find(int number) {
  const auto* it = std::find_if(std::begin(kMeanings), std::end(kMeanings),
                                [number](const Meaning& m) { return m.number == number; });
  return it == std::end(kMeanings) ? nullptr : it;
}

}  // namespace

std::string_view error_meaning(int number) {
  const Meaning* m = find(number);
  return m ? m->cp932 : messages::kErrorOther;
}

std::string_view error_meaning_utf8(int number) {
  const Meaning* m = find(number);
  return m ? m->utf8 : messages::kErrorOtherUtf8;
}

}  // namespace penmap
