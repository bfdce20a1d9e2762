/*
 * Puts the results of the definition check into UTF-8 text by filling the "$" marks of fixed
 * patterns. Names, line text and field text come as code page 932 bytes and pass through
 * append_shown, which gives well-formed characters to append_characters and the remaining bytes to
 * append_hex; numbers enter a pattern through Value. The append_ functions add to the caller's
 * string, and several functions that return a string are thin wrappers over them, so a report
 * writer can build a line in one buffer. No state is kept between calls.
 */
#include "check/messages.h"

#include <charconv>
#include <optional>

#include "errors/error_meaning.h"
#include "messages/check_report.h"
#include "messages/definitions.h"
#include "platform/cp932.h"
#include "util/cp932_lead.h"

namespace penmap::check {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Field 1 is the colour and every other number gives the width, so a finding about a whole line
// (field 0) must be sorted out before this is called, as append_message does for kOverflow.
std::string_view field_name(int field) {
  return field == 1 ? messages::kFieldColourUtf8 : messages::kFieldWidthUtf8;
}

void append_hex(std::string& out, unsigned char b) {
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

// The range takes in ASCII letters and the backslash: in 0x95 0x5C the second byte is half of a
// character. A byte may therefore be tested as a trail only right after a lead byte.
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool is_half_width_kana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// A run of well-formed characters of code page 932 above ASCII, as UTF-8; a character that
// does not convert is shown byte by byte.
void append_characters(std::string& out, std::string_view run) {
  // append_shown ends a run at each ASCII byte, so between two letters the run is empty.
  if (run.empty()) return;
  // The whole run converts in one call when it can. The loop below is for a run that fails as a
  // whole, so that one character without a conversion does not turn its neighbours into hex.
  if (const std::optional<std::string> utf8 = platform::cp932_to_utf8(run)) {
    out += *utf8;
    return;
  }
  for (std::size_t i = 0; i < run.size();) {
    // A lead byte must have its trail in run, as append_shown ensures: the hex loop reads run[i +
    // 1] without a check of its own.
    const std::size_t n = util::is_cp932_lead(static_cast<unsigned char>(run[i])) ? 2 : 1;
    if (const std::optional<std::string> utf8 = platform::cp932_to_utf8(run.substr(i, n))) {
      out += *utf8;
    } else {
      for (std::size_t k = i; k < i + n; ++k) append_hex(out, static_cast<unsigned char>(run[k]));
    }
    i += n;
  }
}

}  // namespace

Value::Value(long long number) {
  // The longest number, -9223372036854775808, takes 20 of the 24 bytes, so to_chars has room for
  // any value. At least one digit is written, even for 0, and text() relies on this: a size_ of 0
  // means the value is a text.
  const auto r = std::to_chars(digits_, digits_ + sizeof digits_, number);
  size_ = static_cast<unsigned char>(r.ptr - digits_);
}

void append_format(std::string& out, std::string_view pattern,
                   std::initializer_list<Value> values) {
  auto value = values.begin();
  for (std::size_t at = 0;;) {
    // Only the pattern is searched, so a "$" inside a value put in earlier is never taken for a
    // mark.
    const std::size_t mark = pattern.find('$', at);
    // Marks and values may differ in number: "$ of $" with the single value 3 gives "3 of $", and
    // values beyond the last mark are dropped.
    if (mark == std::string_view::npos || value == values.end()) {
      out.append(pattern.substr(at));
      return;
    }
    out.append(pattern.substr(at, mark - at));
    out.append((value++)->text());
    at = mark + 1;
  }
}

// A Value made from a string only views it. Strings built inside the braces of a call last until
// the full expression ends, by which time their bytes are copied into the result.
std::string format(std::string_view pattern, std::initializer_list<Value> values) {
  std::string out;
  append_format(out, pattern, values);
  return out;
}

// Walks s once; run marks the first byte not yet written. For "A", 0x82 0xA0, 0x01: the "A" is
// written at once and run becomes 1, the pair only moves i to 3, and the control byte first sends
// bytes 1 and 2 through append_characters, then appears as \x01.
void append_shown(std::string& out, std::string_view s, std::size_t limit) {
  std::size_t run = 0;  // where the run of characters above ASCII began
  std::size_t i = 0;
  // i must stand just past the run's last character. A branch that writes its own byte then moves
  // run past that byte, or the next end_run would write it again.
  const auto end_run = [&] {
    append_characters(out, s.substr(run, i - run));
    run = i;
  };
  while (i < s.size()) {
    // The limit counts bytes of s, not of the output, and is tested only between characters. With
    // limit 3, three two-byte characters show the first two whole, then "..."; two such characters
    // end at byte 4 and get no "...".
    if (i >= limit) {
      end_run();
      out += "...";
      return;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x20 && b < 0x7F) {
      end_run();
      out += s[i];
      run = ++i;
    } else if (b == '\t') {
      end_run();
      out += '\t';
      run = ++i;
    } else if (util::is_cp932_lead(b) && i + 1 < s.size() &&
               is_trail(static_cast<unsigned char>(s[i + 1]))) {
      i += 2;
    } else if (is_half_width_kana(b)) {
      ++i;
    } else {
      // A control byte, or a byte that starts no character here: a lone lead byte too.
      end_run();
      append_hex(out, b);
      run = ++i;
    }
  }
  // Text that ends in characters above ASCII still has its last run unwritten here.
  end_run();
}

std::string shown(std::string_view cp932, std::size_t limit) {
  std::string out;
  append_shown(out, cp932, limit);
  return out;
}

std::string shown_name(std::string_view cp932) {
  return cp932.empty() ? std::string(messages::kEmptyNameUtf8) : shown(cp932);
}

std::string error_text(int number) {
  return format(messages::kErrorNumberUtf8, {number, error_meaning_utf8(number)});
}

std::string open_error_text(std::string_view cp932_name, int number) {
  return format(messages::kOpenErrorUtf8, {shown_name(cp932_name), error_text(number)});
}

std::string source_text(const Report& report) {
  const std::string file = shown_name(report.file);
  switch (report.source) {
    case Source::kArgument:
      return format(messages::kSourceArgumentUtf8, {file});
    case Source::kSettings:
      return format(messages::kSourceSettingsUtf8, {file});
    case Source::kNoSettings:
      return format(messages::kSourceNoSettingsUtf8, {file});
    case Source::kFallback:
      return format(messages::kSourceFallbackUtf8,
                    {file, shown_name(report.named), error_text(report.named_error)});
    case Source::kNone:
      return format(messages::kSourceNoneUtf8, {file});
  }
  return {};
}

void append_reading(std::string& out, const Line& line) {
  // A pair is settled before looks_empty is asked, so a line that gives a pair is reported as one
  // whatever that flag says.
  switch (line.kind) {
    case LineKind::kPair:
      append_format(out, messages::kReadingPairUtf8, {line.colour, line.width, line.row});
      return;
    default:
      break;
  }
  // Stands before the other kinds and replaces their text, that of kError included.
  if (line.looks_empty) {
    out += messages::kReadingLooksEmptyUtf8;
    return;
  }
  switch (line.kind) {
    case LineKind::kPair:
      return;
    case LineKind::kShort:
      out += line.text.find('!') == std::string_view::npos ? messages::kReadingShortUtf8
                                                           : messages::kReadingShortBeforeMarkUtf8;
      return;
    // Adds nothing: out stays as the caller gave it.
    case LineKind::kNoField:
      return;
    case LineKind::kOneField:
      out += messages::kReadingOneFieldUtf8;
      return;
    case LineKind::kManyFields:
      append_format(out, messages::kReadingManyFieldsUtf8, {line.field_count});
      return;
    case LineKind::kError:
      append_format(out, messages::kReadingStopsUtf8, {error_text(line.error)});
      return;
  }
}

std::string reading_text(const Line& line) {
  std::string out;
  append_reading(out, line);
  return out;
}

void append_message(std::string& out, const Line& line, const Finding& f) {
  // A prefix to the note, not a note by itself: the switch still appends the finding's own text
  // after it.
  if (f.after_stop) out += messages::kNoteOnceMendedUtf8;
  switch (f.note) {
    case Note::kSeparator:
      return append_format(out, messages::kNoteSeparatorUtf8, {shown(f.text)});
    case Note::kFullWidthBlank:
      out += messages::kNoteFullWidthBlankUtf8;
      return;
    case Note::kFullWidthDigits:
      out += messages::kNoteFullWidthDigitsUtf8;
      return;
    case Note::kFullWidthMark:
      out += messages::kNoteFullWidthMarkUtf8;
      return;
    case Note::kCommentWithoutMark:
      return append_format(out, messages::kNoteCommentWithoutMarkUtf8, {shown(f.text)});
    case Note::kNotANumber:
      return append_format(out, messages::kNoteNotANumberUtf8,
                           {field_name(f.field), shown(f.text)});
    case Note::kTrailing:
      return append_format(out, messages::kNoteTrailingUtf8,
                           {field_name(f.field), shown(f.text), f.number});
    case Note::kRounded:
      return append_format(
          out, f.by_rounding ? messages::kNoteRoundedHalfUtf8 : messages::kNoteRoundedUtf8,
          {field_name(f.field), shown(f.text), f.number});
    case Note::kNegative:
      // line_applies is a line number, and 0 selects the text that points to no other line. A
      // negative colour is told with the line's width, a negative width with its colour.
      if (f.field == 1) {
        return f.line_applies == 0
                   ? append_format(out, messages::kNoteNegativeColourUtf8, {line.width})
                   : append_format(out, messages::kNoteNegativeColourElsewhereUtf8,
                                   {line.width, f.line_applies, f.number});
      }
      return f.line_applies == 0
                 ? append_format(out, messages::kNoteNegativeWidthUtf8, {line.colour})
                 : append_format(out, messages::kNoteNegativeWidthElsewhereUtf8,
                                 {line.colour, f.line_applies, f.number});
    case Note::kSameColour:
      // A negative counterpart that applies leaves the width: no pair is used.
      return append_format(
          out, f.number < 0 ? messages::kNoteSameColourNegativeUtf8 : messages::kNoteSameColourUtf8,
          {line.colour, line_list(f.lines), f.line_applies, f.number, line.colour});
    case Note::kSameWidth:
      return append_format(
          out, f.number < 0 ? messages::kNoteSameWidthNegativeUtf8 : messages::kNoteSameWidthUtf8,
          {line.width, line_list(f.lines), f.line_applies, f.number, line.width});
    case Note::kPastLimit:
      out += messages::kNotePastLimitUtf8;
      return;
    case Note::kOverwritten:
      return append_format(out, messages::kNoteOverwrittenUtf8, {f.line_applies});
    case Note::kOverflow:
      if (f.field == 0) {
        out += messages::kNoteOverflowLineUtf8;
      } else if (f.by_rounding) {
        append_format(out, messages::kNoteOverflowRoundedUtf8,
                      {field_name(f.field), shown(f.text), f.rounded});
      } else {
        append_format(out, messages::kNoteOverflowFieldUtf8, {field_name(f.field), shown(f.text)});
      }
      return;
    case Note::kTooManyFields:
      out += messages::kNoteTooManyFieldsUtf8;
      return;
    case Note::kLineTooLong:
      out += messages::kNoteLineTooLongUtf8;
      return;
    case Note::kReadError:
      out += messages::kNoteReadErrorUtf8;
      return;
  }
}

std::string message(const Line& line, const Finding& finding) {
  std::string out;
  append_message(out, line, finding);
  return out;
}

std::string sample_lines(const LineSample& sample) {
  std::string out = line_list(sample.first);
  // count is the total and first holds only the lines kept: a count of 9 with 3 and 7 kept gives
  // "3, 7" and the mark, a count of 2 gives no mark.
  if (sample.count > sample.first.size()) out += messages::kDrawingMoreLinesUtf8;
  return out;
}

std::string message(const Report& report, FileNote note) {
  switch (note) {
    case FileNote::kLineFeeds:
      return format(messages::kFileNoteLineFeedsUtf8, {sample_lines(report.joined)});
    case FileNote::kNulBytes:
      // Value takes int and long long; an unsigned long long would be ambiguous between them
      // without a cast.
      return format(messages::kFileNoteNulBytesUtf8, {static_cast<long long>(report.nul_bytes)});
    case FileNote::kByteOrderMark:
      return std::string(messages::kFileNoteByteOrderMarkUtf8);
    case FileNote::kUtf8:
      return std::string(messages::kFileNoteUtf8EncodingUtf8);
    case FileNote::kUtf16:
      return std::string(messages::kFileNoteUtf16EncodingUtf8);
    case FileNote::kBinary:
      return std::string(messages::kFileNoteBinaryUtf8);
    case FileNote::kNoPair:
      return format(messages::kFileNoteNoPairUtf8,
                    {messages::kNoPairCaptionUtf8, messages::kNoPairTextUtf8});
    case FileNote::kFinalEndByte:
      return std::string(messages::kFileNoteFinalEndByteUtf8);
    case FileNote::kEditsLost:
      return std::string(messages::kFileNoteEditsLostUtf8);
    case FileNote::kWrittenAtStart:
      return std::string(messages::kFileNoteWrittenAtStartUtf8);
  }
  return {};
}

}  // namespace penmap::check
