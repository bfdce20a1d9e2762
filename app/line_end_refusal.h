// The refusal of exchange files whose line ends would lose or skip data when the run reads
// them: told before anything is renamed or written.
#pragma once

#include "app/program.h"

namespace penmap {

// Raises 62 for a drawing "kuv_temp.pt" that holds line feeds but no CR LF (it reads as one
// line: nothing would be converted) and for a header "kuv_temp.txt" whose first line holds a
// line feed (the lines it swallows would go with it when it becomes "hd"); the error report
// is told which file. A name that bears no file, or a file that cannot be opened now, is left
// to the run's own steps. Reads each file only until its answer is decided.
void refuse_lost_line_ends(Program& p);

}  // namespace penmap
