// The refusal of exchange files whose line ends would lose or skip data when the run reads
// them: told before anything is written.
#pragma once

#include <string_view>

#include "definitions/file_names.h"
#include "platform/file_service.h"

namespace penmap::run {

// Raises 62 about the drawing when it holds line feeds but no CR LF (it reads as one line:
// nothing would be converted); a file of CR LF lines is told by its first piece. A lone LF
// that joins records in a drawing of CR LF lines stops the record loop at its line, which
// reads the drawing anyway (converted_line). A name that bears no file, or a file that
// cannot be opened now, is left to the run's own steps.
void refuse_lost_drawing_ends(platform::FileService& fs, std::string_view drawing = kDrawingFile);
// Raises 62 about the header "kuv_temp.txt" when its first line holds a line feed (the lines
// it swallows would go with it when it becomes "hd"); as the drawing's otherwise.
void refuse_lost_header_ends(platform::FileService& fs);
// Both, the drawing's first.
void refuse_lost_line_ends(platform::FileService& fs);

}  // namespace penmap::run
