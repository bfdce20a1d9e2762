// The notes on one line of a definition file that need nothing but the line: what its
// writer probably meant when it gives no pair, what in a pair is probably not meant, and
// what stops the tool.
#pragma once

#include <string_view>

#include "check/check.h"
#include "text/field_split.h"

namespace penmap::check {

// A sign and digits only: read whole and exactly, as most numbers are.
bool is_plain_integer(std::string_view text);

// True when kept holds nothing but blanks, control bytes and full-width blanks, one of
// them at least: a line that looks empty in an editor.
bool looks_empty(std::string_view kept);

// The notes on a line that gives no pair (one field, many fields). kept: the line before
// its comment; fields: as the loader split it.
void note_intent(Line& line, std::string_view kept, const text::FieldArray& fields);

// The notes on the numbers of a pair line, as the loader split and stored them.
void note_pair(Line& line, std::string_view kept, const text::FieldArray& fields);

// The note on a line the load stops at.
void note_error(Line& line, const LineReading& reading, const text::FieldArray& fields);

}  // namespace penmap::check
