/*
 * Names the default file as the fallback, unless the load must raise or already chose it.
 */
#include "run/table_choice.h"

#include "definitions/file_names.h"

namespace penmap::run {

std::optional<std::string_view> fallback_of(std::string_view chosen, Unreadable on_unreadable) {
  if (on_unreadable == Unreadable::kRaise || chosen == kDefaultDefFile) return std::nullopt;
  return kDefaultDefFile;
}

}  // namespace penmap::run
