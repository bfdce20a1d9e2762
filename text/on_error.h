// Shared by the text-file layer's sources: how an error leaves the layer, and the name rule
// the layer checks itself.
#pragma once

#include <string_view>

#include "text/text_file.h"

namespace penmap::text {

// Every error leaves this layer only after the written bytes held in memory are in their
// files; an error of that flush goes first, as it belongs to earlier writes.
template <typename Body>
decltype(auto) flushing_on_error(TextFiles& files, Body&& body) {
  try {
    return body();
  } catch (...) {
    files.flush_all();
    throw;
  }
}

// A "*" or "?" in a name: no file can bear it.
inline bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != name.npos; }

}  // namespace penmap::text
