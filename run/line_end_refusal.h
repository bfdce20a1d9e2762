// The refusal of exchange files whose line ends would lose or skip data when the run reads
// them: told before anything is written.
#pragma once

#include <string_view>

#include "definitions/file_names.h"
#include "platform/file_service.h"

namespace penmap::run {

// Raises 62 about the drawing when it holds line feeds but no CR LF (it reads as one line:
// nothing would be converted), or about its first line in which a lone LF joins records
// (lf_joins_records: the record loop would copy them as read). A name that bears no file, or
// a file that cannot be opened now, is left to the run's own steps. Reads the file once
// whole, and once more line by line only when it holds a lone LF.
void refuse_lost_drawing_ends(platform::FileService& fs, std::string_view drawing = kDrawingFile);
// Raises 62 about the header "kuv_temp.txt" when its first line holds a line feed (the lines
// it swallows would go with it when it becomes "hd"); as the drawing's otherwise.
void refuse_lost_header_ends(platform::FileService& fs);
// Both, the drawing's first.
void refuse_lost_line_ends(platform::FileService& fs);

}  // namespace penmap::run
