// GETBJ, the one loader of the conversion tables from the active definition file.
#pragma once

#include <string>

#include "definitions/definition_line.h"
#include "definitions/file_names.h"
#include "definitions/pair_table.h"
#include "platform/runtime.h"
#include "text/text_file.h"

namespace penmap {

// Rebuilds the tables from the file named by DEF_FILE, using file number 1.
// A file that cannot be opened is replaced by the default file (DEF_FILE changes to its
// name); when that cannot be opened either, its open's error is raised. A file without a
// pair shows the message and ends the program with exit status 1.
// REQUIRES: file number 1 is not open.
void GETBJ(std::string& DEF_FILE, PairTables& tables, text::TextFiles& files,
           platform::Runtime& rt);

}  // namespace penmap
