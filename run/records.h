// The drawing as the conversion's record loop meets it: opened for its records, then taken
// line after line. The run's loop converts pieces on worker threads (run_pieces) and
// raises what these decide; a look takes the same lines one by one and tells it.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "conversion/direction.h"
#include "definitions/file_names.h"
#include "definitions/pair_table.h"
#include "text/field_split.h"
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

// What converting a line needs, kept from line to line.
struct LineScratch {
  text::FieldViews fields;
  std::string buffer;
};

// Line number (from 1) of the drawing in, as the record loop converts it (converted_line,
// which the batch converter runs): the form it writes (line itself, or a view into
// scratch's storage), or the error it stops with, raised about that line.
std::string_view convert_line(const text::Reader& in, std::size_t number, std::string_view line,
                              LineScratch& scratch, Direction direction, const PairTables& tables);

}  // namespace penmap::run
