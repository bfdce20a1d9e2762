#include "run/records.h"

#include "conversion/line_converter.h"
#include "errors/error.h"

namespace penmap::run {

text::Reader open_drawing(text::TextFiles& files, std::string_view name) {
  return files.read(name, FileRole::kDrawing);
}

void raise_at_line(const text::Reader& in, std::size_t number, std::exception_ptr error) {
  about(in.subject(static_cast<int>(number)), [&] { std::rethrow_exception(error); });
  std::terminate();  // rethrow_exception does not return
}

std::string_view convert_line(const text::Reader& in, std::size_t number, std::string_view line,
                              LineScratch& scratch, Direction direction, const PairTables& tables) {
  try {
    return converted_line(line, scratch.fields, direction, tables, scratch.buffer);
  } catch (...) {
    raise_at_line(in, number, std::current_exception());
  }
}

}  // namespace penmap::run
