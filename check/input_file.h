// The one text file a check reads, under the number the loader and the record loop read it.
#pragma once

namespace penmap::check {

// The file number the checks read under.
inline constexpr int kFile = 1;

}  // namespace penmap::check
