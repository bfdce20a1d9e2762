// The short names of the notes, kinds and sources for scripts (--json).
#include "check/check.h"

namespace penmap::check {
namespace {

// Indexed by the enumerators, in their order.
constexpr std::string_view kNoteKeys[] = {
    "separator",
    "full_width_blank",
    "full_width_digits",
    "full_width_mark",
    "comment_without_mark",
    "not_a_number",
    "trailing_bytes",
    "rounded",
    "negative",
    "same_colour",
    "same_width",
    "past_256",
    "overwritten",
    "overflow",
    "too_many_fields",
    "line_too_long",
    "read_error",
};
constexpr std::string_view kFileNoteKeys[] = {
    "utf16",      "binary",          "utf8",           "nul_bytes",        "line_feeds", "no_pair",
    "edits_lost", "byte_order_mark", "final_end_byte", "written_at_start",
};
// JsonReport writes the pair and error kinds by itself and takes only the reasons of ignored lines
// from here.
constexpr std::string_view kKindKeys[] = {
    "pair", "short", "no_field", "one_field", "many_fields", "error",
};
constexpr std::string_view kSourceKeys[] = {"argument", "settings", "no_settings", "fallback",
                                            "none"};

// Each check ties a table's length to the last enumerator: kWrittenAtStart has the value 9, so its
// table needs ten keys. An enumerator added at the end must be named here in place of the old last
// one. The order is not checked, so a key has to be moved by hand together with its enumerator.
static_assert(std::size(kNoteKeys) == static_cast<std::size_t>(Note::kReadError) + 1);
static_assert(std::size(kFileNoteKeys) == static_cast<std::size_t>(FileNote::kWrittenAtStart) + 1);
static_assert(std::size(kKindKeys) == static_cast<std::size_t>(LineKind::kError) + 1);
static_assert(std::size(kSourceKeys) == static_cast<std::size_t>(Source::kNone) + 1);

}  // namespace

// The value indexes the table without a range check, so it must be one of the listed enumerators.
// The view returned points to a string literal and stays valid for the whole run.
std::string_view key(Note note) { return kNoteKeys[static_cast<std::size_t>(note)]; }
std::string_view key(FileNote note) { return kFileNoteKeys[static_cast<std::size_t>(note)]; }
std::string_view key(LineKind kind) { return kKindKeys[static_cast<std::size_t>(kind)]; }
std::string_view key(Source source) { return kSourceKeys[static_cast<std::size_t>(source)]; }

}  // namespace penmap::check
