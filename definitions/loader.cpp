#include "definitions/loader.h"

#include <string>

#include "errors/error.h"

namespace penmap {

int open_definition_file(std::string_view file, text::TextFiles& files, LoadSteps& steps) {
  steps.file(file);
  return files.try_open_input(file, 1);
}

void read_pairs(PairTables& tables, text::TextFiles& files, LoadSteps& steps) {
  text::FieldArray fields;
  steps.step(LoadStep::kCount);
  tables.row_count = 0;
  std::string line;
  for (int number = 1; !files.at_end(1); ++number) {
    steps.step(LoadStep::kLine);
    steps.line(number);  // the line an error of its reading or its numbers stops on
    files.read_line(1, line);
    const std::string_view text = number == 1 ? without_byte_order_mark(line) : line;
    const LineReading reading = pair_of_line(text, fields);
    if (reading.kind == LineKind::kError) throw Error(reading.error);
    if (reading.kind == LineKind::kPair) store_pair(tables, reading.colour, reading.width);
  }
  steps.step(LoadStep::kClose);
  files.close(1);
  steps.no_file();
}

}  // namespace penmap
