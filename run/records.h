// The drawing as the conversion's record loop meets it: opened for its records, and the
// error it stops with at a line. The run's loop and the check's look take its lines a piece
// at a time on worker threads (run_pieces) and raise here what a line decides.
#pragma once

#include <cstddef>
#include <exception>
#include <string_view>

#include "definitions/file_names.h"
#include "text/text_file.h"

namespace penmap::run {

// Opens name for the record loop as the conversion does (steps::on_convert::kDrawing.opened):
// each error it raises is about the drawing, as is each error of a read of it.
text::Reader open_drawing(text::TextFiles& files, std::string_view name = kDrawingFile);

// Raises error, which converting line number (from 1) of the drawing in met, about that
// line: the error the record loop stops with there. A line that cannot be read stops it with
// the read's own error, about its line already.
[[noreturn]] void raise_at_line(const text::Reader& in, std::size_t number,
                                std::exception_ptr error);

}  // namespace penmap::run
