// The loader of the conversion tables: opens a definition file and reads its pairs into the
// tables. It needs no run-time: what it is doing it tells a LoadSteps, which the program
// that runs it connects to its error report.
#pragma once

#include <string_view>

#include "definitions/definition_line.h"
#include "definitions/file_names.h"
#include "definitions/pair_table.h"
#include "errors/steps.h"
#include "text/text_file.h"

namespace penmap {

// The statements of load_table as its error report numbers them ("GETBJ [4行]").
using LoadStep = steps::load_table::Step;

// What a load tells as it goes, for the error report of the program that runs it. The
// base tells nothing. Any call may end the load by an exception (the program's end at a
// statement boundary).
class LoadSteps {
 public:
  virtual ~LoadSteps() = default;
  virtual void step(LoadStep /*step*/) {}
};

// Opens file for reading; its errors, the open's too, are about file as a definition file.
text::Reader open_definition_file(std::string_view file, text::TextFiles& files);

// Reads in to its end into tables (row_count anew, rows above it as they were) and closes
// it. A line's error (6, 9) or one of the line reader's is raised about the file and the
// line.
void read_pairs(PairTables& tables, text::Reader& in, LoadSteps& steps);

}  // namespace penmap
