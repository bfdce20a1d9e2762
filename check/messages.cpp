#include "check/messages.h"

#include <charconv>
#include <optional>

#include "errors/error_meaning.h"
#include "messages/definitions.h"
#include "platform/cp932.h"
#include "platform/text_area.h"

namespace penmap::check {
namespace {

// The texts; "$" stands where a value goes.
constexpr std::string_view kColour = "色";
constexpr std::string_view kWidth = "太さ";
constexpr std::string_view kEmptyName = "（空）";
constexpr std::string_view kError = "エラー $: $";
constexpr std::string_view kOpenError = "$ を開けません（$）";

constexpr std::string_view kSourceArgument = "定義ファイル: $（引数で指定）";
constexpr std::string_view kSourceSettings = "定義ファイル: $（Penmap.cfg の 1 行目）";
constexpr std::string_view kSourceNoSettings =
    "定義ファイル: $（Penmap.cfg がないか空なので、既定のファイル）";
constexpr std::string_view kSourceFallback =
    "定義ファイル: $（Penmap.cfg の指す $ は開けない（$）ので、既定のファイル）";

constexpr std::string_view kPair = "組: 色 $、太さ $ → 表の $ 番目";
constexpr std::string_view kShortBeforeMark = "読まれません: 「!」より前が 3 バイトに足りません";
constexpr std::string_view kShort = "読まれません: 3 バイトに足りません";
constexpr std::string_view kOneField = "読まれません: 欄が 1 個だけです（組は欄 2 個）";
constexpr std::string_view kManyFields = "読まれません: 欄が $ 個あります（組は欄 2 個）";
constexpr std::string_view kStops = "Penmap はここで止まります（$）";

constexpr std::string_view kSeparator =
    "区切りに「$」が使われています: 数の間は空白かタブで区切ってください";
constexpr std::string_view kFullWidthBlank =
    "全角の空白は区切りになりません: 半角の空白かタブにしてください";
constexpr std::string_view kFullWidthDigits =
    "全角の数字は数として読まれません: 半角で書いてください";
constexpr std::string_view kFullWidthMark =
    "全角の「！」はコメントの印になりません: 半角の「!」にしてください";
constexpr std::string_view kCommentWithoutMark =
    "「$」からがコメントなら、その前に「!」を書いてください";
constexpr std::string_view kNotANumber = "$の「$」は数ではないので 0 と読まれます";
constexpr std::string_view kTrailing = "$の「$」は数の後ろが読まれず、$ と読まれます";
constexpr std::string_view kRounded = "$の $ は $ に丸められます";
constexpr std::string_view kNegativeColour =
    "色が負の数です: Ku(太)->JW(色) では、太さ $ の線の色は変わりません";
constexpr std::string_view kNegativeColourElsewhere =
    "色が負の数です: Ku(太)->JW(色) では、太さ $ の線に $ 行目の組（色 $）が使われ、"
    "この組は使われません";
constexpr std::string_view kNegativeWidth =
    "太さが負の数です: JW(色)->Ku(太) では、色 $ の線の太さは変わりません";
constexpr std::string_view kNegativeWidthElsewhere =
    "太さが負の数です: JW(色)->Ku(太) では、色 $ の線に $ 行目の組（太さ $）が使われ、"
    "この組は使われません";
constexpr std::string_view kSameColour =
    "色 $ は $ 行目にもあります: JW(色)->Ku(太) では $ 行目の組（太さ $）が使われます";
constexpr std::string_view kSameWidth =
    "太さ $ は $ 行目にもあります: Ku(太)->JW(色) では $ 行目の組（色 $）が使われます";
constexpr std::string_view kPastLimit = "256 組を超えた組です: 表の 256 番目を上書きします";
constexpr std::string_view kOverwritten =
    "表の 256 番目は $ 行目の組で上書きされ、この組は使われません";
constexpr std::string_view kOverflowField = "$の「$」は -32768～32767 の外です";
constexpr std::string_view kOverflowRounded = "$の「$」は丸めると $ になり、-32768～32767 の外です";
constexpr std::string_view kOverflowLine = "数が -32768～32767 の外です";
constexpr std::string_view kTooManyFields = "欄が 100 個を超えています";
constexpr std::string_view kLineTooLong = "行が 32767 バイトを超えています";
constexpr std::string_view kReadError = "読み込みに失敗しました";

constexpr std::string_view kLineFeeds =
    "CR のない改行（LF）があります: LF だけでは行は終わらず、前後の行が 1 行として読まれます。"
    "行末を CR LF にして保存してください";
constexpr std::string_view kUtf8 = "UTF-8 で保存されています: Shift-JIS で保存してください";
constexpr std::string_view kUtf16 =
    "UTF-16（Unicode）で保存されています: Penmap は Shift-JIS のファイルしか読めません。"
    "Shift-JIS で保存し直してください";
constexpr std::string_view kBinary =
    "テキストファイルではありません: 定義ファイルはテキストエディターで書き、"
    "Shift-JIS で保存してください";
constexpr std::string_view kNoPair = "組が 1 個もありません: Penmap は「$」「$」と出して終わります";
constexpr std::string_view kFinalEndByte =
    "（参考）最後の 0x1A はファイルの終わりの印として読み飛ばされます";
constexpr std::string_view kEditsLost =
    "このファイルは既定の内容と違います: Penmap は起動のたびに既定の内容で書き直してから読むので、"
    "手を加えた分は使われずに消えます。別の名前で保存し、「設定ファイル(*.def)"
    "変更」で選んでください";
constexpr std::string_view kWrittenAtStart =
    "（参考）Penmap は起動のたびにこのファイルを既定の内容で書き出してから読みます。"
    "上はその内容です";

constexpr char kHex[] = "0123456789ABCDEF";

std::string_view field_name(int field) { return field == 1 ? kColour : kWidth; }

void append_hex(std::string& out, unsigned char b) {
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
}

bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool is_half_width_kana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// A run of well-formed characters of code page 932 above ASCII, as UTF-8; a character that
// does not convert is shown byte by byte.
void append_characters(std::string& out, std::string_view run) {
  if (run.empty()) return;
  if (const std::optional<std::string> utf8 = platform::cp932_to_utf8(run)) {
    out += *utf8;
    return;
  }
  for (std::size_t i = 0; i < run.size();) {
    const std::size_t n = platform::is_cp932_lead(static_cast<unsigned char>(run[i])) ? 2 : 1;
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
  const auto r = std::to_chars(digits_, digits_ + sizeof digits_, number);
  size_ = static_cast<unsigned char>(r.ptr - digits_);
}

void append_format(std::string& out, std::string_view pattern,
                   std::initializer_list<Value> values) {
  auto value = values.begin();
  for (std::size_t at = 0;;) {
    const std::size_t mark = pattern.find('$', at);
    if (mark == std::string_view::npos || value == values.end()) {
      out.append(pattern.substr(at));
      return;
    }
    out.append(pattern.substr(at, mark - at));
    out.append((value++)->text());
    at = mark + 1;
  }
}

std::string format(std::string_view pattern, std::initializer_list<Value> values) {
  std::string out;
  append_format(out, pattern, values);
  return out;
}

void append_shown(std::string& out, std::string_view s, std::size_t limit) {
  std::size_t run = 0;  // where the run of characters above ASCII began
  std::size_t i = 0;
  const auto end_run = [&] {
    append_characters(out, s.substr(run, i - run));
    run = i;
  };
  while (i < s.size()) {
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
    } else if (platform::is_cp932_lead(b) && i + 1 < s.size() &&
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
  end_run();
}

std::string shown(std::string_view cp932, std::size_t limit) {
  std::string out;
  append_shown(out, cp932, limit);
  return out;
}

std::string shown_name(std::string_view cp932) {
  return cp932.empty() ? std::string(kEmptyName) : shown(cp932);
}

std::string error_text(int number) { return format(kError, {number, error_meaning_utf8(number)}); }

std::string open_error_text(std::string_view cp932_name, int number) {
  return format(kOpenError, {shown_name(cp932_name), error_text(number)});
}

std::string source_text(const Report& report) {
  const std::string file = shown_name(report.file);
  switch (report.source) {
    case Source::kArgument:
      return format(kSourceArgument, {file});
    case Source::kSettings:
      return format(kSourceSettings, {file});
    case Source::kNoSettings:
      return format(kSourceNoSettings, {file});
    case Source::kFallback:
      return format(kSourceFallback,
                    {file, shown_name(report.named), error_text(report.named_error)});
  }
  return {};
}

void append_reading(std::string& out, const Line& line) {
  switch (line.kind) {
    case LineKind::kPair:
      append_format(out, kPair, {line.colour, line.width, line.row});
      return;
    case LineKind::kShort:
      out += line.text.find('!') == std::string_view::npos ? kShort : kShortBeforeMark;
      return;
    case LineKind::kNoField:
      return;
    case LineKind::kOneField:
      out += kOneField;
      return;
    case LineKind::kManyFields:
      append_format(out, kManyFields, {line.field_count});
      return;
    case LineKind::kError:
      append_format(out, kStops, {error_text(line.error)});
      return;
  }
}

std::string reading_text(const Line& line) {
  std::string out;
  append_reading(out, line);
  return out;
}

void append_message(std::string& out, const Line& line, const Finding& f) {
  switch (f.note) {
    case Note::kSeparator:
      return append_format(out, kSeparator, {shown(f.text)});
    case Note::kFullWidthBlank:
      out += kFullWidthBlank;
      return;
    case Note::kFullWidthDigits:
      out += kFullWidthDigits;
      return;
    case Note::kFullWidthMark:
      out += kFullWidthMark;
      return;
    case Note::kCommentWithoutMark:
      return append_format(out, kCommentWithoutMark, {shown(f.text)});
    case Note::kNotANumber:
      return append_format(out, kNotANumber, {field_name(f.field), shown(f.text)});
    case Note::kTrailing:
      return append_format(out, kTrailing, {field_name(f.field), shown(f.text), f.number});
    case Note::kRounded:
      return append_format(out, kRounded, {field_name(f.field), shown(f.text), f.number});
    case Note::kNegative:
      if (f.field == 1) {
        return f.line_applies == 0 ? append_format(out, kNegativeColour, {line.width})
                                   : append_format(out, kNegativeColourElsewhere,
                                                   {line.width, f.line_applies, f.number});
      }
      return f.line_applies == 0 ? append_format(out, kNegativeWidth, {line.colour})
                                 : append_format(out, kNegativeWidthElsewhere,
                                                 {line.colour, f.line_applies, f.number});
    case Note::kSameColour:
      return append_format(out, kSameColour,
                           {line.colour, line_list(f.lines), f.line_applies, f.number});
    case Note::kSameWidth:
      return append_format(out, kSameWidth,
                           {line.width, line_list(f.lines), f.line_applies, f.number});
    case Note::kPastLimit:
      out += kPastLimit;
      return;
    case Note::kOverwritten:
      return append_format(out, kOverwritten, {f.line_applies});
    case Note::kOverflow:
      if (f.field == 0) {
        out += kOverflowLine;
      } else if (f.by_rounding) {
        append_format(out, kOverflowRounded, {field_name(f.field), shown(f.text), f.rounded});
      } else {
        append_format(out, kOverflowField, {field_name(f.field), shown(f.text)});
      }
      return;
    case Note::kTooManyFields:
      out += kTooManyFields;
      return;
    case Note::kLineTooLong:
      out += kLineTooLong;
      return;
    case Note::kReadError:
      out += kReadError;
      return;
  }
}

std::string message(const Line& line, const Finding& finding) {
  std::string out;
  append_message(out, line, finding);
  return out;
}

std::string message(FileNote note) {
  switch (note) {
    case FileNote::kLineFeeds:
      return std::string(kLineFeeds);
    case FileNote::kUtf8:
      return std::string(kUtf8);
    case FileNote::kUtf16:
      return std::string(kUtf16);
    case FileNote::kBinary:
      return std::string(kBinary);
    case FileNote::kNoPair:
      return format(kNoPair, {messages::kNoPairCaptionUtf8, messages::kNoPairTextUtf8});
    case FileNote::kFinalEndByte:
      return std::string(kFinalEndByte);
    case FileNote::kEditsLost:
      return std::string(kEditsLost);
    case FileNote::kWrittenAtStart:
      return std::string(kWrittenAtStart);
  }
  return {};
}

}  // namespace penmap::check
