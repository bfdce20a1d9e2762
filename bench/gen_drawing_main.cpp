// penmap_gen_drawing RECORDS [SEED]: writes a synthetic drawing to standard output, for the
// benchmark script on a machine without the shared drawing generator.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/drawing.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: penmap_gen_drawing RECORDS [SEED] > kuv_temp.pt\n");
    return 2;
  }
  const auto records = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  const unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  // In slices, so that a large drawing never needs to be held whole.
  constexpr std::size_t kSlice = 100000;
  for (std::size_t done = 0; done < records; done += kSlice) {
    const std::size_t n = std::min(kSlice, records - done);
    const std::string part =
        penmap::bench::make_drawing(n, seed + static_cast<unsigned>(done / kSlice));
    if (std::fwrite(part.data(), 1, part.size(), stdout) != part.size()) return 1;
  }
  return 0;
}
