/*
 * Fills the conversion tables from a definition file: read_pairs pulls lines from the opened
 * reader, has pair_of_line classify each, and stores those that are pairs.
 */
#include "definitions/loader.h"

#include <string>

#include "errors/error.h"

namespace penmap {

text::Reader open_definition_file(std::string_view file, text::TextFiles& files) {
  return files.read(file, FileRole::kDefinition);
}

void read_pairs(PairTables& tables, text::Reader& in, LoadSteps& steps) {
  text::FieldArray fields;
  steps.step(LoadStep::kCount);
  tables.row_count = 0;
  std::string line;
  for (int number = 1; !in.at_end(); ++number) {
    // Told before the read, so an error in reading or parsing falls under this step.
    steps.step(LoadStep::kLine);
    in.read_line(line);
    // Left on, the mark would join the first number, and 7 would be read as 0.
    const std::string_view text = number == 1 ? without_byte_order_mark(line) : line;
    const LineReading reading = pair_of_line(text, fields);
    if (reading.kind == LineKind::kError) throw Error(reading.error, in.subject(number));
    if (reading.kind == LineKind::kPair) store_pair(tables, reading.colour, reading.width);
  }
  steps.step(LoadStep::kClose);
  in.close();
}

}  // namespace penmap
