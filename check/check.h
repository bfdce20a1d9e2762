// The definition-file check: reads a definition file line by line with the loader's own
// line reading and row storing, and tells for each line what the loader makes of it and
// what in it is probably not what its writer meant; then the table in effect.
// The file is opened and read three times: first as the loader reads it, keeping only the
// rows in effect and counts, then its bytes as a whole (how it was saved, the bytes the
// reading drops), then line by line for the report, which gets each line as it is read. Memory does
// not grow with the file. It never writes a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/file_bytes.h"
#include "conversion/direction.h"
#include "definitions/definition_line.h"
#include "definitions/file_names.h"
#include "definitions/pair_table.h"
#include "platform/file_service.h"
#include "run/table_choice.h"

namespace penmap::check {

// Exit statuses besides 0 (clean), 1 (no pair) and the error numbers the tool itself ends with.
inline constexpr int kUsageStatus = 2;
inline constexpr int kFindingsStatus = 3;
inline constexpr int kOutputStatus = 4;  // the report could not be written

enum class Note {
  // What the writer probably meant by a line that gives no pair.
  kSeparator,           // "8,2", "8 , 2": a separator other than blanks and tabs
  kFullWidthBlank,      // the full-width blank separates nothing
  kFullWidthDigits,     // full-width digits are no number
  kFullWidthMark,       // the full-width "！" is no comment mark
  kCommentWithoutMark,  // two numbers, then words without a "!" before them
  // A pair that is probably not what was meant.
  kNotANumber,   // a field read as 0
  kTrailing,     // the number ends before its field does
  kRounded,      // a fraction, rounded
  kNegative,     // a negative counterpart counts as none when records are rewritten
  kSameColour,   // another row has the colour: the last one applies colour -> width
  kSameWidth,    // another row has the width: the last one applies width -> colour
  kPastLimit,    // after the 256th pair: stored in row 256
  kOverwritten,  // row 256 was overwritten by a later pair
  // What stops the tool.
  kOverflow,       // error 6
  kTooManyFields,  // error 9
  kLineTooLong,    // error 15
  kReadError,      // any other error while reading
};

// Some lines of a file: how many, and the first few of them.
struct LineSample {
  static constexpr std::size_t kShown = 5;
  std::uint64_t count = 0;
  std::vector<std::uint64_t> first;  // at most kShown line numbers
  void add(std::uint64_t line) {
    if (count++ < kShown) first.push_back(line);
  }
};

struct Finding {
  // Member by member: a million notes are made and dropped as a large file is read.
  Finding(Note n, int f = 0) : note(n), field(f) {}
  Finding(Note n, int f, std::string t, std::int16_t stored = 0, int applies = 0)
      : note(n), field(f), text(std::move(t)), number(stored), line_applies(applies) {}

  Note note;
  int field = 0;             // 1 the colour, 2 the width, 0 the whole line
  std::string text{};        // the field, or the separator found (code page 932)
  std::int16_t number = 0;   // the number as stored; kSame*, kNegative: the counterpart used
  int line_applies = 0;      // kSame*, kNegative: the line whose pair applies (0: this one);
                             // kOverwritten: the last
  std::vector<int> lines{};  // kSame*: the other lines with the same number
  long long rounded = 0;     // kOverflow of a field: what rounding the number gives
  bool by_rounding = false;  // kOverflow: the number is in range, its rounding is not;
                             // kRounded: the number lies halfway and goes to the even one
  bool after_stop = false;   // the line it names comes after the line the load stops at:
                             // so it is once that line is mended
};

struct Line {
  int number = 0;         // 1-based, as an editor counts lines ending in CR
  std::string_view text;  // as read, without its line end; valid while the line is told
  LineKind kind = LineKind::kShort;
  int field_count = 0;
  std::int16_t colour = 0;
  std::int16_t width = 0;
  int row = 0;    // kPair: the row of the tables it was stored in, from 1
  int error = 0;  // kError: the number the tool stops with
  // No pair and nothing but blanks, tabs and full-width blanks: the line looks empty.
  bool looks_empty = false;
  std::vector<Finding> findings;
};

// Why this file was read.
enum class Source {
  kArgument,    // named on the command line
  kSettings,    // line 1 of the settings file
  kNoSettings,  // no settings file, or an empty one: the default file
  kFallback,    // the settings name a file that cannot be opened: the default file
  kNone,        // the start stops before any definition file is read
};

struct Report {
  std::string file;  // code page 932
  Source source = Source::kArgument;
  std::string named;    // kFallback: the name the settings file gives
  int named_error = 0;  // kFallback: why it could not be opened
  int open_error = 0;   // the file itself could not be opened (or the settings file read)
  // The start's step (module "MAIN") that stops with open_error, about file; 0 when the start
  // goes through.
  int start_step = 0;
  int start_line = 0;   // the line of file the start stops at, 0 for none
  int line_count = 0;   // the lines read
  int lines_found = 0;  // the lines that call for the writer's attention
  // Shown lines the report passes over: each reading and each note is told for its first
  // kShownPerKind lines only, so that a file of a million alike lines gives a short report.
  int lines_passed_over = 0;
  LineSample passed_over;  // their line numbers
  std::vector<FileNote> file_notes;
  std::uint64_t nul_bytes = 0;  // kNulBytes: how many
  LineSample joined;            // kLineFeeds: the lines that line feeds join several into
  int stop_line = 0;            // the line the load stops at, 0 for none
  PairTables tables;
  int error = 0;  // the error the tool would end with, 0 for none
  // The direction the start takes from line 2 of the settings file; kColourToWidth when it
  // gives none (direction_told false).
  Direction direction = Direction::kColourToWidth;
  bool direction_told = false;

  // Lines and whole-file notes that call for the writer's attention.
  int finding_count() const;
  // 0 clean, kFindingsStatus, 1 when there is no pair, else the error number.
  int exit_status() const;
  // The pairs the tool goes on with: none when it stops.
  int pairs_in_effect() const { return error == 0 ? tables.row_count : 0; }
};

inline constexpr int kShownPerKind = 300;

// Told each line the report shows (see is_shown; and not passed over), in file order, while the
// file is read; report holds which file it is and why (file, source, named, named_error) and what
// the first reading found (file_notes, tables, error).
using LineSink = std::function<void(const Report& report, const Line& line)>;

// Checks the file name (code page 932) as the loader reads it.
Report check_file(platform::FileService& fs, std::string_view name,
                  Source source = Source::kArgument, const LineSink& sink = {});

// Checks the definition file the tool would load in the current folder, after the start's
// steps: the one the settings file names, or the default file when there is none (or it
// cannot be opened and on_unreadable falls back, as the form's start does). The default file
// is checked as the start writes it, not as the folder holds it.
Report check_current(platform::FileService& fs, const LineSink& sink = {},
                     run::Unreadable on_unreadable = run::Unreadable::kFallBack);

bool is_finding(FileNote note);
// False for the lines the report passes over: empty, blank, wholly a comment.
bool is_shown(const Line& line);
// True for a line whose reading calls for the writer's attention.
bool needs_attention(const Line& line);

// Short names for scripts: "separator", "one_field", "line_feeds", ...
std::string_view key(Note note);
// The version of the JSON lines' schema: raised when a key is renamed or its meaning changes.
inline constexpr int kJsonVersion = 1;
std::string_view key(FileNote note);
std::string_view key(LineKind kind);
std::string_view key(Source source);

}  // namespace penmap::check
