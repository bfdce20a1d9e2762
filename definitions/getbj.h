// The conversion tables and their one loader, GETBJ: the colour-width pairs of the active
// definition file, in file order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime.h"
#include "text/dat_get.h"
#include "text/text_file.h"

namespace penmap {

// The default definition file, written at every start.
inline constexpr std::string_view kDefaultDefFile = "\x95W\x8f\x80\x90" "F\x91\xbe.def";  // 標準色太.def

inline constexpr int kMaxPairs = 256;

struct PairTables {
  // Rows 1..PAIR_COUNT: column 1 the JW-Cad colour, column 2 the Kurvan width. Row 0 and
  // column 0 are never used. Rows above PAIR_COUNT keep what an earlier load left.
  std::array<std::array<std::int16_t, 3>, kMaxPairs + 1> PAIR_TABLE{};
  std::int16_t PAIR_COUNT = 0;
};

// The pair a definition-file line gives: comment cut at the first "!", then exactly two
// fields of at least 3 bytes in all. nullopt for every other line. Numbers out of the
// 16-bit range: error 6; more than 100 fields: error 9.
std::optional<std::pair<std::int16_t, std::int16_t>> pair_of_line(std::string_view line,
                                                                  text::FieldArray& fields);

// Rebuilds the tables from the file named by DEF_FILE, using file number 1.
// A file that cannot be opened is replaced by the default file (DEF_FILE changes to its
// name); when that cannot be opened either, its open's error is raised. A file without a
// pair shows the message and ends the program with exit status 1.
// REQUIRES: file number 1 is not open.
void GETBJ(std::string& DEF_FILE, PairTables& tables, text::TextFiles& files,
           platform::Runtime& rt);

}  // namespace penmap
