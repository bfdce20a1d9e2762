// penmap-check's one verb that writes a file: the exchange files of the current folder,
// kuv_temp.pt and kuv_temp.txt, given CR LF line ends where a line feed stands alone. Each
// file is written beside itself through a new file and moved over its name, so that a cut
// short mend leaves the file whole as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "check/output.h"
#include "platform/file_service.h"

namespace penmap::check {

// The bytes of bytes with every LF that does not directly follow a CR made CR LF; every other
// byte, a lone CR and the end-of-file byte too, stays. prev_cr: the byte before bytes (in the
// file) was a CR. Returns the LFs it gave a CR. Applied again, it changes nothing.
std::uint64_t append_mended(std::string_view bytes, bool prev_cr, std::string& out);

// Mends the line ends of kuv_temp.pt, then kuv_temp.txt, in the current folder, and tells
// out what became of each. A file missing, or with no lone LF, is left as it is. Each is
// refused as the conversion refuses it (a read-only file, the new file of a live run beside
// it) before anything is written; a file that another program changes while it is mended is
// left as that program made it (75). Returns the exit status: 0, or the error number of the
// first file it could not mend (the next is not looked at).
// Not for concurrent use with a conversion in the same folder.
int mend_line_ends(platform::FileService& fs, Output& out);

}  // namespace penmap::check
