// Shared by the text-file layer's sources: how an error leaves the layer.
#pragma once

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

}  // namespace penmap::text
