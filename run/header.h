// The header's lines as the conversion takes them, once the drawing is converted.
#pragma once

#include <functional>

#include "text/text_file.h"

namespace penmap::run {

// Opens the header "kuv_temp.txt" as the conversion does (steps::on_convert::kHeader.opened):
// each error it raises is about the header, as is each error of a read of it.
text::Reader open_header(text::TextFiles& files);

// Reads in's first line and writes "hd" in its place (steps::on_convert::kHeaderFirstLine),
// then reads and copies each other line (kHeaderLines, once a line); each step is told to
// step before it is taken. A look passes no out and writes nothing. Raises the first error
// it meets, about its line of in.
void copy_header(text::Reader& in, text::Writer* out, const std::function<void(int)>& step);

}  // namespace penmap::run
