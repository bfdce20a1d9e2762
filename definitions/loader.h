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
// statement boundary); file number 1 may then still be open.
class LoadSteps {
 public:
  virtual ~LoadSteps() = default;
  virtual void step(LoadStep /*step*/) {}
  // The load works on file from now on; an error of its open or of its lines stops there.
  virtual void file(std::string_view /*name*/) {}
  // Line number (from 1) of the file is read next.
  virtual void line(int /*number*/) {}
  // The file is closed: the load works on no file.
  virtual void no_file() {}
};

// Opens file for input as file number 1, telling steps the file first. Returns 0, or the
// error number of the open that failed (file number 1 stays closed then).
// REQUIRES: file number 1 is not open.
int open_definition_file(std::string_view file, text::TextFiles& files, LoadSteps& steps);

// Reads the file open as file number 1 to its end into tables (row_count anew, rows above
// it as they were) and closes it. A line's error (6, 9) or one of the line reader's is
// raised, with file number 1 left open.
void read_pairs(PairTables& tables, text::TextFiles& files, LoadSteps& steps);

}  // namespace penmap
