// The refusal of exchange files whose line ends would lose or skip data when the run reads
// them: told before anything is written.
#pragma once

#include "platform/file_service.h"

namespace penmap {

// Raises 62 about the drawing "kuv_temp.pt" when it holds line feeds but no CR LF (it reads
// as one line: nothing would be converted), and about the header "kuv_temp.txt" when its
// first line holds a line feed (the lines it swallows would go with it when it becomes
// "hd"). A name that bears no file, or a file that cannot be opened now, is left to the run's
// own steps. Reads each file only until its answer is decided.
void refuse_lost_line_ends(platform::FileService& fs);

}  // namespace penmap
