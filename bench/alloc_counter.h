// Counts the calls of the global operator new in the benchmark binary, which replaces it.
#pragma once

#include <cstdint>

namespace penmap::bench {

// Calls of any form of operator new since the program started.
std::uint64_t allocations();

}  // namespace penmap::bench
