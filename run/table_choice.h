// Which definition file's pairs a load takes: the chosen file's, or, when it cannot be
// opened at the form's start, the default file's.
#pragma once

#include <optional>
#include <string_view>

namespace penmap::run {

// What a load does when the file chosen cannot be opened.
enum class Unreadable {
  // The default file's pairs are loaded instead, after a message box that names the file and
  // says why it could not be read (so that the form still starts). The choice stays: it is the
  // user's, which only the dialog changes, and the conversion loads it again.
  kFallBack,
  // The open's error is raised and nothing is loaded (a conversion uses no other table).
  kRaise,
};

// The file a load of chosen takes instead when chosen cannot be opened; none when the open's
// error stops the load (a conversion's, or the default file's own: it is not retried).
std::optional<std::string_view> fallback_of(std::string_view chosen, Unreadable on_unreadable);

}  // namespace penmap::run
