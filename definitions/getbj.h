// GETBJ, the one loader of the conversion tables from the active definition file.
#pragma once

#include <string>

#include "definitions/definition_line.h"
#include "definitions/file_names.h"
#include "definitions/pair_table.h"
#include "platform/runtime.h"
#include "text/text_file.h"

namespace penmap {

// What GETBJ does when the file DEF_FILE names cannot be opened.
enum class Unreadable {
  // The default file is loaded instead and DEF_FILE changes to its name, after a message box
  // that names the file and says why it could not be read (so that the form still starts).
  kFallBack,
  // The open's error is raised and nothing is loaded (a conversion uses no other table).
  kRaise,
};

// Rebuilds the tables from the file named by DEF_FILE, using file number 1.
// A file that cannot be opened is handled as on_unreadable says; when the default file
// itself cannot be opened, its open's error is raised. A file without a pair shows the
// message and ends the program with exit status 1.
// REQUIRES: file number 1 is not open.
void GETBJ(std::string& DEF_FILE, PairTables& tables, text::TextFiles& files, platform::Runtime& rt,
           Unreadable on_unreadable = Unreadable::kFallBack);

}  // namespace penmap
