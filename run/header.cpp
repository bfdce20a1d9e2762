/*
 * Copies the header line by line, replacing its first line, whatever it holds, with a fixed one.
 */
#include "run/header.h"

#include <string>

#include "definitions/file_names.h"
#include "errors/steps.h"

namespace penmap::run {

namespace run_step = steps::on_convert;

text::Reader open_header(text::TextFiles& files) {
  return files.read(kHeaderFile, FileRole::kHeader);
}

void copy_header(text::Reader& in, text::Writer* out, const std::function<void(int)>& step) {
  step(run_step::kHeaderFirstLine);
  std::string line;
  // Reading comes before writing, so a failed first read leaves out without even the "hd" line.
  in.read_line(line);
  if (out != nullptr) out->write_line("hd");
  while (!in.at_end()) {
    step(run_step::kHeaderLines);
    in.read_line(line);
    if (out != nullptr) out->write_line(line);
  }
}

}  // namespace penmap::run
