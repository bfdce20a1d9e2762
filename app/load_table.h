// How the form's handlers load the conversion tables: the loader's reading of the chosen
// definition file, the fallback on the default file, and the message and the program's end
// for a file without a pair.
#pragma once

#include <string>
#include <string_view>

#include "definitions/loader.h"
#include "platform/runtime.h"
#include "run/table_choice.h"
#include "text/text_file.h"

namespace penmap {

using run::Unreadable;

// Rebuilds the tables from the file named definition_file; returns the name of the file
// whose pairs the tables now hold (definition_file, or the default file's after a
// fallback), for the label that shows it. Reports its steps as module "GETBJ".
// A file that cannot be opened is handled as on_unreadable says; when the default file
// itself cannot be opened, its open's error is raised. A file without a pair shows the
// message and ends the program with exit status 1.
std::string_view load_table(const std::string& definition_file, PairTables& tables,
                            text::TextFiles& files, platform::Runtime& rt,
                            Unreadable on_unreadable = Unreadable::kFallBack);

}  // namespace penmap
