// Line reading over arbitrary file bytes, a line and many lines at a time: no hang, no line over
// 32,767 bytes, only error 15 (never 54 while the end test is asked first), the lines the
// read rules give, and writing them back gives exactly those lines with CR LF and the final
// 0x1A.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "errors/error.h"
#include "platform/memory/memory_file_service.h"
#include "text/text_file.h"

namespace {

using penmap::Error;
using penmap::text::Mode;

int error_of_read(penmap::text::TextFiles& files, std::string& line) {
  try {
    files.read_line(1, line);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Reads every line until the end test is true; checks each against the model and the ends
// of the file. Returns the lines read.
std::vector<std::string> check_reading(penmap::text::TextFiles& files, const std::string& bytes,
                                       const penmap::fuzz::ReadModel& model) {
  files.open("in.txt", Mode::kInput, 1);
  std::vector<std::string> lines;
  int error = 0;
  std::string line;
  try {
    while (!files.at_end(1)) {
      // Every line read takes at least one byte, so the loop ends.
      FUZZ_CHECK(lines.size() < bytes.size());
      files.read_line(1, line);
      FUZZ_CHECK(line.size() <= penmap::text::TextFiles::kMaxLine);
      lines.push_back(line);
    }
  } catch (const Error& e) {
    error = e.number();
  }
  FUZZ_CHECK(error == 0 || error == penmap::err::kStringTooLong);
  FUZZ_CHECK((error != 0) == model.too_long);
  FUZZ_CHECK(lines == model.lines);

  if (error == 0) {
    // At the end a lone final 0x1A still reads as an empty line; after that, error 54.
    if (model.eof_byte_left) {
      FUZZ_CHECK(error_of_read(files, line) == 0 && line.empty());
      FUZZ_CHECK(files.at_end(1));
    }
    FUZZ_CHECK(error_of_read(files, line) == penmap::err::kPastEnd);
  }
  files.close(1);
  return lines;
}

// Reads every line by read_lines, a few lines (and bytes) at a time, as the record loop
// does; the lines, and the lines before an error, are the model's.
void check_reading_many(penmap::text::TextFiles& files, const penmap::fuzz::ReadModel& model) {
  files.open("in.txt", Mode::kInput, 1);
  penmap::text::LineBuffer buffer;
  int error = 0;
  try {
    std::size_t round = 0;
    while (files.read_lines(1, buffer, buffer.size() + 1 + round % 7,
                            buffer.bytes() + 1 + (round * 131) % 70000) != 0) {
      ++round;
    }
    FUZZ_CHECK(files.at_end(1));
  } catch (const Error& e) {
    error = e.number();
  }
  FUZZ_CHECK(error == 0 || error == penmap::err::kStringTooLong);
  FUZZ_CHECK((error != 0) == model.too_long);
  FUZZ_CHECK(buffer.size() == model.lines.size());
  for (std::size_t i = 0; i < buffer.size(); ++i) FUZZ_CHECK(buffer.line(i) == model.lines[i]);
  files.close(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = penmap::fuzz::grown_input(data, size);
  const penmap::fuzz::ReadModel model = penmap::fuzz::read_model(bytes);

  penmap::platform::MemoryFileService fs;
  fs.set_bytes("in.txt", bytes);
  penmap::text::TextFiles files(fs);
  const std::vector<std::string> lines = check_reading(files, bytes, model);
  check_reading_many(files, model);

  // Written back, as whole lines or as two string items.
  files.open("out.txt", Mode::kOutput, 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    if (i % 2 == 0) {
      files.write_line(2, l);
    } else {
      const std::size_t cut = (i * 7919) % (l.size() + 1);
      files.write_line(2, {l.substr(0, cut), l.substr(cut)});
    }
  }
  files.close(2);
  FUZZ_CHECK(fs.bytes("out.txt") == penmap::fuzz::written_file(model.lines));
  return 0;
}
