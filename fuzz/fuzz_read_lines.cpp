// Line reading over arbitrary file bytes, a line and many lines at a time: no hang, no line over
// 32,767 bytes, only error 15 (never 54 while the end test is asked first), about the file at
// the line it stopped on, the lines the read rules give and their count, and writing them back
// gives exactly those lines with CR LF and the final 0x1A.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference.h"
#include "platform/memory/memory_file_service.h"
#include "text/text_file.h"

namespace {

using penmap::Error;

constexpr std::string_view kIn = "in.txt";

// A reader's error is about its file, at the line after the lines read.
void check_stop(const Error& e, std::size_t lines_read) {
  FUZZ_CHECK(e.subject().role == penmap::FileRole::kDrawing);
  FUZZ_CHECK(e.subject().file == kIn);
  FUZZ_CHECK(e.subject().line == static_cast<int>(lines_read) + 1);
}

int error_of_read(penmap::text::Reader& in, std::string& line) {
  try {
    in.read_line(line);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Reads every line until the end test is true; checks each against the model and the ends
// of the file. Returns the lines read.
std::vector<std::string> check_reading(penmap::text::TextFiles& files, const std::string& bytes,
                                       const penmap::fuzz::ReadModel& model) {
  penmap::text::Reader in = files.read(kIn, penmap::FileRole::kDrawing);
  std::vector<std::string> lines;
  int error = 0;
  std::string line;
  try {
    while (!in.at_end()) {
      // Every line read takes at least one byte, so the loop ends.
      FUZZ_CHECK(lines.size() < bytes.size());
      in.read_line(line);
      FUZZ_CHECK(line.size() <= penmap::text::TextFiles::kMaxLine);
      lines.push_back(line);
    }
  } catch (const Error& e) {
    error = e.number();
    check_stop(e, lines.size());
  }
  FUZZ_CHECK(error == 0 || error == penmap::err::kStringTooLong);
  FUZZ_CHECK((error != 0) == model.too_long);
  FUZZ_CHECK(lines == model.lines);
  FUZZ_CHECK(in.lines_read() == static_cast<int>(lines.size()));

  if (error == 0) {
    // At the end a lone final 0x1A still reads as an empty line; after that, error 54.
    if (model.eof_byte_left) {
      FUZZ_CHECK(error_of_read(in, line) == 0 && line.empty());
      FUZZ_CHECK(in.at_end());
    }
    FUZZ_CHECK(error_of_read(in, line) == penmap::err::kPastEnd);
  }
  return lines;
}

// Reads every line by read_lines, a few lines (and bytes) at a time, as the record loop
// does; the lines, and the lines before an error, are the model's.
void check_reading_many(penmap::text::TextFiles& files, const penmap::fuzz::ReadModel& model) {
  penmap::text::Reader in = files.read(kIn, penmap::FileRole::kDrawing);
  penmap::text::LineBuffer buffer;
  int error = 0;
  try {
    std::size_t round = 0;
    while (in.read_lines(buffer, buffer.size() + 1 + round % 7,
                         buffer.bytes() + 1 + (round * 131) % 70000) != 0) {
      ++round;
    }
    FUZZ_CHECK(in.at_end());
  } catch (const Error& e) {
    error = e.number();
    check_stop(e, buffer.size());
  }
  FUZZ_CHECK(error == 0 || error == penmap::err::kStringTooLong);
  FUZZ_CHECK((error != 0) == model.too_long);
  FUZZ_CHECK(buffer.size() == model.lines.size());
  FUZZ_CHECK(in.lines_read() == static_cast<int>(buffer.size()));
  for (std::size_t i = 0; i < buffer.size(); ++i) FUZZ_CHECK(buffer.line(i) == model.lines[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = penmap::fuzz::grown_input(data, size);
  const penmap::fuzz::ReadModel model = penmap::fuzz::read_model(bytes);

  penmap::platform::MemoryFileService fs;
  fs.set_bytes(kIn, bytes);
  penmap::text::TextFiles files(fs);
  const std::vector<std::string> lines = check_reading(files, bytes, model);
  check_reading_many(files, model);

  // Written back, as whole lines or as two string items.
  penmap::text::Writer out =
      files.write("out.txt", penmap::text::WriteMode::kTruncate, penmap::ErrorSubject{});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    if (i % 2 == 0) {
      out.write_line(l);
    } else {
      const std::size_t cut = (i * 7919) % (l.size() + 1);
      out.write_line({l.substr(0, cut), l.substr(cut)});
    }
  }
  out.close();
  FUZZ_CHECK(fs.bytes("out.txt") == penmap::fuzz::written_file(model.lines));
  return 0;
}
