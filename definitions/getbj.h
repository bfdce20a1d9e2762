// The conversion tables and their one loader, GETBJ: the colour-width pairs of the active
// definition file, in file order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "text/dat_get.h"
#include "text/text_file.h"

namespace penmap {

// The default definition file, written at every start.
inline constexpr std::string_view kDefaultDefFile = "\x95W\x8f\x80\x90" "F\x91\xbe.def";  // 標準色太.def

inline constexpr int kMaxPairs = 256;

// The message GETBJ shows before it ends the program for a file without a pair.
inline constexpr std::string_view kNoPairCaption =
    "\x90\xdd\x92\xe8\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x95\xcf\x82\xc8\x82\xcc\x82\xe6(-_-)";  // 設定ファイルが変なのよ(-_-)
inline constexpr std::string_view kNoPairText =
    "\x83G\x83" "f\x83" "B\x83^\x81[\x82\xc5\x95\xd2\x8fW\x82\xb5\x82\xc4\x82\xcb(^_^)";  // エディターで編集してね(^_^)

struct PairTables {
  // Rows 1..PAIR_COUNT: column 1 the JW-Cad colour, column 2 the Kurvan width. Row 0 and
  // column 0 are never used. Rows above PAIR_COUNT keep what an earlier load left.
  std::array<std::array<std::int16_t, 3>, kMaxPairs + 1> PAIR_TABLE{};
  std::int16_t PAIR_COUNT = 0;
};

// What the loader makes of one line of a definition file.
enum class LineKind {
  kPair,     // exactly two fields: colour and width, a row of the tables
  kShort,    // fewer than 3 bytes before the comment: not split into fields
  kNoField,  // blanks and control bytes only
  kOneField,
  kManyFields,  // three to 100 fields
  kError,       // the load stops here with the error
};

struct LineReading {
  LineKind kind = LineKind::kShort;
  // The line before its first "!": a view into the line read.
  std::string_view kept;
  // The fields found, in slots 1..field_count of the caller's array (0 when not split).
  std::int16_t field_count = 0;
  // kPair: the numbers as stored.
  std::int16_t colour = 0;
  std::int16_t width = 0;
  // kError: 6 (a number outside -32768..32767; error_field tells which, 1 or 2) or 9 (more
  // than 100 fields).
  int error = 0;
  int error_field = 0;
};

// Reads one line the way the loader does: the comment cut at the first "!", lines of fewer
// than 3 bytes passed over, the rest split into fields, exactly two fields a pair.
// REQUIRES: line outlives the reading.
LineReading pair_of_line(std::string_view line, text::FieldArray& fields);

// Stores a pair in the next row as a load does; once PAIR_COUNT is at the limit, every
// further pair overwrites the last row. Returns the row.
int store_pair(PairTables& tables, std::int16_t colour, std::int16_t width);

// Rebuilds the tables from the file named by DEF_FILE, using file number 1.
// A file that cannot be opened is replaced by the default file (DEF_FILE changes to its
// name); when that cannot be opened either, its open's error is raised. A file without a
// pair shows the message and ends the program with exit status 1.
// REQUIRES: file number 1 is not open.
void GETBJ(std::string& DEF_FILE, PairTables& tables, text::TextFiles& files,
           platform::Runtime& rt);

}  // namespace penmap
