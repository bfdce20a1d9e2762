/*
 * Opens the drawing and rethrows an error held as an exception_ptr under a line's subject.
 */
#include "run/records.h"

#include "errors/error.h"

namespace penmap::run {

text::Reader open_drawing(text::TextFiles& files, std::string_view name) {
  return files.read(name, FileRole::kDrawing);
}

// error must not be null, as rethrow_exception requires.
void raise_at_line(const text::Reader& in, std::size_t number, std::exception_ptr error) {
  about(in.subject(static_cast<int>(number)), [&] { std::rethrow_exception(error); });
  std::terminate();  // rethrow_exception does not return
}

}  // namespace penmap::run
