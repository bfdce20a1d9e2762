// A synthetic drawing for the benchmarks, in the mix of the drawing generator used by the
// whole-process benchmark: mostly "/" records, some "@", "#", "N" and "<L", a few text
// lines that pass through; every line ends with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace penmap::bench {

std::string make_drawing(std::size_t records, unsigned seed = 1);

// The lines of a drawing without their line ends.
std::vector<std::string> lines_of(const std::string& drawing);

}  // namespace penmap::bench
