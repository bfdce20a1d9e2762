/*
 * Lays out a finished check report as lines of code page 932 text. report_text drives the work: it
 * names the file read, shows each line that is not blank with its reading and its notes, and goes
 * on to the notes on the whole file, the table of pairs, the count and the closing exit code. The
 * sentences come from the patterns below, filled by format, with source_text, reading_text and
 * message choosing among them. The key functions stand apart from this path and map enumerators to
 * short ASCII words. Nothing is kept between calls.
 */
#include "check/check.h"

#include <initializer_list>

#include "definitions/overview.h"
#include "messages/definitions.h"
#include "platform/text_area.h"

namespace penmap::check {
namespace {

// The texts, code page 932; "$" stands where a value goes ("$" is never part of a
// double-byte character).
// clang-format off
constexpr std::string_view kColour =
    "\x90" "F";  // 色
constexpr std::string_view kWidth =
    "\x91\xbe\x82\xb3";  // 太さ
// A hex escape takes in every hex digit that follows it, so a literal is split wherever the next
// character is one of 0-9, A-F or a-f: "\x83" "C" is two bytes, while "\x83C" would be read as a
// single, too large escape. Keep the splits when editing a text.
constexpr std::string_view kSourceArgument =
    "\x92\xe8\x8b`\x83t\x83@\x83" "C\x83\x8b: $\x81i\x88\xf8\x90\x94\x82\xc5\x8ew\x92\xe8\x81j";  // 定義ファイル: $（引数で指定）
constexpr std::string_view kSourceSettings =
    "\x92\xe8\x8b`\x83t\x83@\x83" "C\x83\x8b: $\x81iPenmap.cfg \x82\xcc 1 \x8ds\x96\xda\x81j";  // 定義ファイル: $（Penmap.cfg の 1 行目）
constexpr std::string_view kSourceNoSettings =
    "\x92\xe8\x8b`\x83t\x83@\x83" "C\x83\x8b: $\x81iPenmap.cfg \x82\xaa\x82\xc8\x82\xa2\x82\xa9\x8b\xf3\x82\xc8\x82\xcc\x82\xc5\x81" "A\x8a\xf9\x92\xe8\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x81j";  // 定義ファイル: $（Penmap.cfg がないか空なので、既定のファイル）
// The values go in this order: the file read, the file that could not be opened, its error number.
constexpr std::string_view kSourceFallback =
    "\x92\xe8\x8b`\x83t\x83@\x83" "C\x83\x8b: $\x81iPenmap.cfg \x82\xcc\x8ew\x82\xb7 $ \x82\xcd\x8aJ\x82\xaf\x82\xc8\x82\xa2\x81i\x83G\x83\x89\x81[ $\x81j\x82\xcc\x82\xc5\x81" "A\x8a\xf9\x92\xe8\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x81j";  // 定義ファイル: $（Penmap.cfg の指す $ は開けない（エラー $）ので、既定のファイル）
constexpr std::string_view kOpenError =
    "$ \x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81i\x83G\x83\x89\x81[ $\x81j";  // $ を開けません（エラー $）
constexpr std::string_view kOpenFallback =
    "Penmap \x82\xcd\x8aJ\x82\xaf\x82\xc8\x82\xa2\x92\xe8\x8b`\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x91\xe3\x82\xed\x82\xe8\x82\xc9 $ \x82\xf0\x93\xc7\x82\xdd\x82\xdc\x82\xb7";  // Penmap は開けない定義ファイルの代わりに $ を読みます
constexpr std::string_view kLineHead =
    "$\x8ds\x96\xda: $";  // $行目: $
// The second byte of one character here is 0x5C, the backslash. It is written as an escape because
// a bare backslash would start an escape sequence in the literal.
constexpr std::string_view kPair =
    "\x91g: \x90" "F $\x81" "A\x91\xbe\x82\xb3 $ \x81\xa8 \x95\x5c\x82\xcc $ \x8ds\x96\xda";  // 組: 色 $、太さ $ → 表の $ 行目
constexpr std::string_view kShort =
    "\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1: \x81u!\x81v\x82\xe6\x82\xe8\x91O\x82\xaa 3 \x83o\x83" "C\x83g\x82\xc9\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1";  // 読まれません: 「!」より前が 3 バイトに足りません
constexpr std::string_view kOneField =
    "\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1: \x97\x93\x82\xaa 1 \x82\xc2\x82\xbe\x82\xaf\x82\xc5\x82\xb7";  // 読まれません: 欄が 1 つだけです
constexpr std::string_view kManyFields =
    "\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1: \x97\x93\x82\xaa $ \x82\xc2\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81i\x91g\x82\xcd\x97\x93 2 \x82\xc2\x81j";  // 読まれません: 欄が $ つあります（組は欄 2 つ）
constexpr std::string_view kStops =
    "Penmap \x82\xcd\x82\xb1\x82\xb1\x82\xc5\x83G\x83\x89\x81[ $ \x82\xc5\x8e~\x82\xdc\x82\xe8\x82\xdc\x82\xb7";  // Penmap はここでエラー $ で止まります
constexpr std::string_view kSeparator =
    "\x8b\xe6\x90\xd8\x82\xe8\x82\xc9\x81u$\x81v\x82\xaa\x8eg\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7: \x90\x94\x82\xcc\x8a\xd4\x82\xcd\x8b\xf3\x94\x92\x82\xa9\x83^\x83u\x82\xc5\x8b\xe6\x90\xd8\x82\xc1\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // 区切りに「$」が使われています: 数の間は空白かタブで区切ってください
constexpr std::string_view kFullWidthBlank =
    "\x91S\x8ap\x82\xcc\x8b\xf3\x94\x92\x82\xcd\x8b\xe6\x90\xd8\x82\xe8\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1: \x94\xbc\x8ap\x82\xcc\x8b\xf3\x94\x92\x82\xa9\x83^\x83u\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // 全角の空白は区切りになりません: 半角の空白かタブにしてください
constexpr std::string_view kFullWidthDigits =
    "\x91S\x8ap\x82\xcc\x90\x94\x8e\x9a\x82\xcd\x90\x94\x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1: \x94\xbc\x8ap\x82\xc5\x8f\x91\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // 全角の数字は数として読まれません: 半角で書いてください
constexpr std::string_view kCommentWithoutMark =
    "\x81u$\x81v\x82\xa9\x82\xe7\x82\xaa\x83R\x83\x81\x83\x93\x83g\x82\xc8\x82\xe7\x81" "A\x82\xbb\x82\xcc\x91O\x82\xc9\x81u!\x81v\x82\xf0\x8f\x91\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // 「$」からがコメントなら、その前に「!」を書いてください
constexpr std::string_view kNotANumber =
    "$\x82\xcc\x81u$\x81v\x82\xcd\x90\x94\x82\xc5\x82\xcd\x82\xc8\x82\xa2\x82\xcc\x82\xc5 0 \x82\xc6\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb7";  // $の「$」は数ではないので 0 と読まれます
constexpr std::string_view kTrailing =
    "$\x82\xcc\x81u$\x81v\x82\xcd\x90\x94\x82\xcc\x8c\xe3\x82\xeb\x82\xaa\x93\xc7\x82\xdc\x82\xea\x82\xb8\x81" "A$ \x82\xc6\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb7";  // $の「$」は数の後ろが読まれず、$ と読まれます
constexpr std::string_view kRounded =
    "$\x82\xcc $ \x82\xcd $ \x82\xc9\x8a\xdb\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82\xb7";  // $の $ は $ に丸められます
// This text and the next name the other member of the pair: a negative colour matters when a width
// is turned into a colour, so the value is the width, and the reverse holds below.
constexpr std::string_view kNegativeColour =
    "\x90" "F\x82\xaa\x95\x89\x82\xcc\x90\x94\x82\xc5\x82\xb7: Ku(\x91\xbe)->JW(\x90" "F) \x82\xc5\x82\xcd\x81" "A\x91\xbe\x82\xb3 $ \x82\xcc\x90\xfc\x82\xcc\x90" "F\x82\xcd\x95\xcf\x82\xed\x82\xe8\x82\xdc\x82\xb9\x82\xf1";  // 色が負の数です: Ku(太)->JW(色) では、太さ $ の線の色は変わりません
constexpr std::string_view kNegativeWidth =
    "\x91\xbe\x82\xb3\x82\xaa\x95\x89\x82\xcc\x90\x94\x82\xc5\x82\xb7: JW(\x90" "F)->Ku(\x91\xbe) \x82\xc5\x82\xcd\x81" "A\x90" "F $ \x82\xcc\x90\xfc\x82\xcc\x91\xbe\x82\xb3\x82\xcd\x95\xcf\x82\xed\x82\xe8\x82\xdc\x82\xb9\x82\xf1";  // 太さが負の数です: JW(色)->Ku(太) では、色 $ の線の太さは変わりません
// Four values: the colour, the other lines that have it, the line whose pair is used, and the
// width of that pair. kSameWidth follows the same order with colour and width exchanged.
constexpr std::string_view kSameColour =
    "\x90" "F $ \x82\xcd $ \x8ds\x96\xda\x82\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb7: JW(\x90" "F)->Ku(\x91\xbe) \x82\xc5\x82\xcd $ \x8ds\x96\xda\x82\xcc\x91g\x81i\x91\xbe\x82\xb3 $\x81j\x82\xaa\x8eg\x82\xed\x82\xea\x82\xdc\x82\xb7";  // 色 $ は $ 行目にもあります: JW(色)->Ku(太) では $ 行目の組（太さ $）が使われます
constexpr std::string_view kSameWidth =
    "\x91\xbe\x82\xb3 $ \x82\xcd $ \x8ds\x96\xda\x82\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb7: Ku(\x91\xbe)->JW(\x90" "F) \x82\xc5\x82\xcd $ \x8ds\x96\xda\x82\xcc\x91g\x81i\x90" "F $\x81j\x82\xaa\x8eg\x82\xed\x82\xea\x82\xdc\x82\xb7";  // 太さ $ は $ 行目にもあります: Ku(太)->JW(色) では $ 行目の組（色 $）が使われます
// The 256 is part of the text and not a value, here and in kOverwritten. The same goes for the
// limits 32767, -32768 and 100 in the texts below, so a change of such a limit needs these bytes
// rewritten as well.
constexpr std::string_view kPastLimit =
    "256 \x91g\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x91g\x82\xc5\x82\xb7: \x95\x5c\x82\xcc 256 \x8ds\x96\xda\x82\xf0\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xdc\x82\xb7";  // 256 組を超えた組です: 表の 256 行目を上書きします
constexpr std::string_view kOverwritten =
    "\x95\x5c\x82\xcc 256 \x8ds\x96\xda\x82\xcd $ \x8ds\x96\xda\x82\xcc\x91g\x82\xc5\x8f\xe3\x8f\x91\x82\xab\x82\xb3\x82\xea\x81" "A\x82\xb1\x82\xcc\x91g\x82\xcd\x8eg\x82\xed\x82\xea\x82\xdc\x82\xb9\x82\xf1";  // 表の 256 行目は $ 行目の組で上書きされ、この組は使われません
constexpr std::string_view kOverflowField =
    "$\x82\xcc\x81u$\x81v\x82\xcd -32768\x81`32767 \x82\xcc\x8aO\x82\xc5\x82\xb7";  // $の「$」は -32768～32767 の外です
constexpr std::string_view kOverflowLine =
    "\x90\x94\x82\xaa -32768\x81`32767 \x82\xcc\x8aO\x82\xc5\x82\xb7";  // 数が -32768～32767 の外です
constexpr std::string_view kTooManyFields =
    "\x97\x93\x82\xaa 100 \x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7";  // 欄が 100 を超えています
constexpr std::string_view kLineTooLong =
    "\x8ds\x82\xaa 32767 \x83o\x83" "C\x83g\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7";  // 行が 32767 バイトを超えています
constexpr std::string_view kReadError =
    "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";  // 読み込みに失敗しました
constexpr std::string_view kLaterLines =
    "\x82\xb1\x82\xea\x82\xe6\x82\xe8\x8c\xe3\x82\xcc\x8ds\x82\xcd\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1";  // これより後の行は読まれません
constexpr std::string_view kFileHead =
    "\x83t\x83@\x83" "C\x83\x8b\x91S\x91\xcc: $";  // ファイル全体: $
constexpr std::string_view kLineFeeds =
    "CR \x82\xcc\x82\xc8\x82\xa2\x89\xfc\x8ds\x81iLF\x81j\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7: LF \x82\xbe\x82\xaf\x82\xc5\x82\xcd\x8ds\x82\xcd\x8fI\x82\xed\x82\xe7\x82\xb8\x81" "A\x91O\x8c\xe3\x82\xcc\x8ds\x82\xaa 1 \x8ds\x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb7\x81" "B\x8ds\x96\x96\x82\xf0 CR LF \x82\xc9\x82\xb5\x82\xc4\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // CR のない改行（LF）があります: LF だけでは行は終わらず、前後の行が 1 行として読まれます。行末を CR LF にして保存してください
constexpr std::string_view kUtf8 =
    "UTF-8 \x82\xc5\x95\xdb\x91\xb6\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7: Shift-JIS \x82\xc5\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // UTF-8 で保存されています: Shift-JIS で保存してください
// The two values are the caption and the text of the message that Penmap shows, taken from the
// messages namespace so that the quotation matches it.
constexpr std::string_view kNoPair =
    "\x91g\x82\xaa 1 \x82\xc2\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1: Penmap \x82\xcd\x81u$\x81v\x81u$\x81v\x82\xc6\x8fo\x82\xb5\x82\xc4\x8fI\x82\xed\x82\xe8\x82\xdc\x82\xb7";  // 組が 1 つもありません: Penmap は「$」「$」と出して終わります
constexpr std::string_view kFinalEndByte =
    "\x81i\x8eQ\x8dl\x81j\x8d\xc5\x8c\xe3\x82\xcc 0x1A \x82\xcd\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x8fI\x82\xed\x82\xe8\x82\xcc\x88\xf3\x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdd\x94\xf2\x82\xce\x82\xb3\x82\xea\x82\xdc\x82\xb7";  // （参考）最後の 0x1A はファイルの終わりの印として読み飛ばされます
constexpr std::string_view kTableHead =
    "\x97L\x8c\xf8\x82\xc8\x90\xdd\x92\xe8\x88\xea\x97\x97\x81i\x90\xdd\x92\xe8\x8am\x94" "F\x82\xcc\x95\x5c\x8e\xa6\x81j:";  // 有効な設定一覧（設定確認の表示）:
constexpr std::string_view kPairCount =
    "\x91g\x82\xcc\x90\x94: $";  // 組の数: $
// Exit code 0 is written into the text, so this line fits only a status of 0; the two texts after
// it take the status as a value.
constexpr std::string_view kClean =
    "\x8ew\x93" "E\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81i\x8fI\x97\xb9\x83R\x81[\x83h 0\x81j";  // 指摘はありません（終了コード 0）
constexpr std::string_view kFindings =
    "\x8ew\x93" "E $ \x8c\x8f\x81i\x8fI\x97\xb9\x83R\x81[\x83h $\x81j";  // 指摘 $ 件（終了コード $）
constexpr std::string_view kUnusable =
    "Penmap \x82\xcd\x82\xb1\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81i\x8fI\x97\xb9\x83R\x81[\x83h $\x81j";  // Penmap はこのファイルを使えません（終了コード $）
constexpr std::string_view kSettingsError =
    "$ \x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81i\x83G\x83\x89\x81[ $\x81j: Penmap \x82\xcd\x82\xb1\x82\xb1\x82\xc5\x8e~\x82\xdc\x82\xe8\x82\xdc\x82\xb7";  // $ を読めません（エラー $）: Penmap はここで止まります
constexpr std::string_view kEditsLost =
    "\x82\xb1\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xcd\x8a\xf9\x92\xe8\x82\xcc\x93\xe0\x97" "e\x82\xc6\x88\xe1\x82\xa2\x82\xdc\x82\xb7: Penmap \x82\xcd\x8bN\x93\xae\x82\xcc\x82\xbd\x82\xd1\x82\xc9\x8a\xf9\x92\xe8\x82\xcc\x93\xe0\x97" "e\x82\xc5\x8f\x91\x82\xab\x92\xbc\x82\xb5\x82\xc4\x82\xa9\x82\xe7\x93\xc7\x82\xde\x82\xcc\x82\xc5\x81" "A\x8e\xe8\x82\xf0\x89\xc1\x82\xa6\x82\xbd\x95\xaa\x82\xcd\x8eg\x82\xed\x82\xea\x82\xb8\x82\xc9\x8f\xc1\x82\xa6\x82\xdc\x82\xb7\x81" "B\x95\xca\x82\xcc\x96\xbc\x91O\x82\xc5\x95\xdb\x91\xb6\x82\xb5\x81" "A\x81u\x90\xdd\x92\xe8\x83t\x83@\x83" "C\x83\x8b(*.def)\x95\xcf\x8dX\x81v\x82\xc5\x91I\x82\xf1\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2";  // このファイルは既定の内容と違います: Penmap は起動のたびに既定の内容で書き直してから読むので、手を加えた分は使われずに消えます。別の名前で保存し、「設定ファイル(*.def)変更」で選んでください
constexpr std::string_view kWrittenAtStart =
    "\x81i\x8eQ\x8dl\x81jPenmap \x82\xcd\x8bN\x93\xae\x82\xcc\x82\xbd\x82\xd1\x82\xc9\x82\xb1\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x8a\xf9\x92\xe8\x82\xcc\x93\xe0\x97" "e\x82\xc5\x8f\x91\x82\xab\x8fo\x82\xb5\x82\xc4\x82\xa9\x82\xe7\x93\xc7\x82\xdd\x82\xdc\x82\xb7\x81" "B\x8f\xe3\x82\xcd\x82\xbb\x82\xcc\x93\xe0\x97" "e\x82\xc5\x82\xb7";  // （参考）Penmap は起動のたびにこのファイルを既定の内容で書き出してから読みます。上はその内容です
// clang-format on

constexpr std::size_t kShownBytes = 160;

// pattern with each "$" replaced by the next value.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> values) {
  // Values are copied without being scanned, so a "$" in a file name stays as it is. A "$" with no
  // value left is copied literally, and surplus values are dropped. With kLineHead, the values
  // "12" and "5 3" replace the first and the second "$" in turn. The values are views; temporaries
  // such as number(n) last until the call is over.
  std::string out;
  auto value = values.begin();
  for (char c : pattern) {
    if (c == '$' && value != values.end()) {
      out += *value++;
    } else {
      out += c;
    }
  }
  return out;
}

std::string number(long long n) { return std::to_string(n); }

// Any field other than 1 is called the width, 0 included, so callers test for 0 where it can
// occur.
std::string_view field_name(int field) { return field == 1 ? kColour : kWidth; }

std::string line_list(const std::vector<int>& lines) {
  std::string out;
  // The separator is chosen while out still lacks the new number, so the first one gets none: 3, 7
  // and 12 become "3, 7, 12". The brackets are needed, because + binds more tightly than the
  // conditional operator.
  for (int n : lines) out += (out.empty() ? "" : ", ") + number(n);
  return out;
}

// The line as one line of text: control bytes other than the tab shown as \xNN, a long
// line cut after kShownBytes bytes (never inside a double-byte character).
std::string shown(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control bytes in the
    // test below; the cast keeps them in 128 to 255.
    const auto b = static_cast<unsigned char>(line[i]);
    // Tested before each character, so a line of exactly 160 bytes gets no dots. A double-byte
    // character starting at index 159 is copied whole, which makes 161 bytes, and the dots follow
    // only if more bytes remain.
    if (i >= kShownBytes) {
      out += "...";
      break;
    }
    if (b < 0x20 && b != '\t') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    } else {
      out += line[i];
      // The second byte is taken along here, so the loop never examines it as a character of its
      // own and the cut cannot fall before it. A lead byte that ends the line is copied alone.
      if (platform::is_cp932_lead(b) && i + 1 < line.size()) out += line[++i];
    }
  }
  return out;
}

// A line too short to be read is blank only when it has no field either. One that holds something
// stays in the report, so that its author learns why it gave no pair.
bool is_blank(const Line& line) {
  return line.kind == LineKind::kNoField ||
         (line.kind == LineKind::kShort && line.field_count == 0);
}

}  // namespace

// File names go in unconverted, since the patterns are in the same code page.
std::string source_text(const Report& report) {
  switch (report.source) {
    case Source::kArgument:
      return format(kSourceArgument, {report.file});
    case Source::kSettings:
      return format(kSourceSettings, {report.file});
    case Source::kNoSettings:
      return format(kSourceNoSettings, {report.file});
    case Source::kFallback:
      // number returns a temporary string that the list only views; it lives until format has
      // returned its own copy.
      return format(kSourceFallback, {report.file, report.named, number(report.named_error)});
  }
  return {};
}

std::string reading_text(const Line& line) {
  switch (line.kind) {
    case LineKind::kPair:
      return format(kPair, {number(line.colour), number(line.width), number(line.row)});
    case LineKind::kShort:
      return std::string(kShort);
    // report_text leaves such lines out before asking for a reading, so the empty result matters
    // only to other callers.
    case LineKind::kNoField:
      return {};
    case LineKind::kOneField:
      return std::string(kOneField);
    case LineKind::kManyFields:
      return format(kManyFields, {number(line.field_count)});
    case LineKind::kError:
      return format(kStops, {number(line.error)});
  }
  return {};
}

// Which members of f count depends on its note. f.number is the value read for kTrailing and
// kRounded, but for kSameColour and kSameWidth it is the other half of the pair on line
// f.line_applies.
std::string message(const Line& line, const Finding& f) {
  switch (f.note) {
    case Note::kSeparator:
      return format(kSeparator, {f.text});
    case Note::kFullWidthBlank:
      return std::string(kFullWidthBlank);
    case Note::kFullWidthDigits:
      return std::string(kFullWidthDigits);
    case Note::kCommentWithoutMark:
      return format(kCommentWithoutMark, {f.text});
    case Note::kNotANumber:
      return format(kNotANumber, {field_name(f.field), f.text});
    case Note::kTrailing:
      return format(kTrailing, {field_name(f.field), f.text, number(f.number)});
    case Note::kRounded:
      return format(kRounded, {field_name(f.field), f.text, number(f.number)});
    case Note::kNegative:
      // Field 1 is the colour. The value shown is the opposite member, as the patterns expect.
      return f.field == 1 ? format(kNegativeColour, {number(line.width)})
                          : format(kNegativeWidth, {number(line.colour)});
    case Note::kSameColour:
      return format(kSameColour, {number(line.colour), line_list(f.lines), number(f.line_applies),
                                  number(f.number)});
    case Note::kSameWidth:
      return format(kSameWidth, {number(line.width), line_list(f.lines), number(f.line_applies),
                                 number(f.number)});
    case Note::kPastLimit:
      return std::string(kPastLimit);
    case Note::kOverwritten:
      return format(kOverwritten, {number(f.line_applies)});
    case Note::kOverflow:
      // Field 0 means that the overflow is not tied to one field, so the text without a field name
      // is used.
      return f.field > 0 ? format(kOverflowField, {field_name(f.field), f.text})
                         : std::string(kOverflowLine);
    case Note::kTooManyFields:
      return std::string(kTooManyFields);
    case Note::kLineTooLong:
      return std::string(kLineTooLong);
    case Note::kReadError:
      return std::string(kReadError);
  }
  // Reached only if the note is none of the listed values. The switch has no default, which lets a
  // compiler warn when a new enumerator is not handled here.
  return {};
}

std::string message(FileNote note) {
  switch (note) {
    case FileNote::kLineFeeds:
      return std::string(kLineFeeds);
    case FileNote::kUtf8:
      return std::string(kUtf8);
    case FileNote::kNoPair:
      return format(kNoPair, {messages::kNoPairCaption, messages::kNoPairText});
    case FileNote::kFinalEndByte:
      return std::string(kFinalEndByte);
    case FileNote::kEditsLost:
      return std::string(kEditsLost);
    case FileNote::kWrittenAtStart:
      return std::string(kWrittenAtStart);
  }
  return {};
}

// clang-format off
std::string_view key(Note note) {
  // The words cannot be derived from the enumerator names: kTrailing gives "trailing_bytes" and
  // kPastLimit gives "past_256". Each view points to a string literal and stays valid for the
  // whole run; a value outside the list gives an empty view.
  switch (note) {
    case Note::kSeparator: return "separator";
    case Note::kFullWidthBlank: return "full_width_blank";
    case Note::kFullWidthDigits: return "full_width_digits";
    case Note::kCommentWithoutMark: return "comment_without_mark";
    case Note::kNotANumber: return "not_a_number";
    case Note::kTrailing: return "trailing_bytes";
    case Note::kRounded: return "rounded";
    case Note::kNegative: return "negative";
    case Note::kSameColour: return "same_colour";
    case Note::kSameWidth: return "same_width";
    case Note::kPastLimit: return "past_256";
    case Note::kOverwritten: return "overwritten";
    case Note::kOverflow: return "overflow";
    case Note::kTooManyFields: return "too_many_fields";
    case Note::kLineTooLong: return "line_too_long";
    case Note::kReadError: return "read_error";
  }
  return {};
}

// A separate overload for notes on the whole file; the argument's type selects it, so both kinds
// of note can be passed to key alike.
std::string_view key(FileNote note) {
  switch (note) {
    case FileNote::kLineFeeds: return "line_feeds";
    case FileNote::kUtf8: return "utf8";
    case FileNote::kNoPair: return "no_pair";
    case FileNote::kFinalEndByte: return "final_end_byte";
    case FileNote::kEditsLost: return "edits_lost";
    case FileNote::kWrittenAtStart: return "written_at_start";
  }
  return {};
}

std::string_view key(LineKind kind) {
  switch (kind) {
    case LineKind::kPair: return "pair";
    case LineKind::kShort: return "short";
    case LineKind::kNoField: return "no_field";
    case LineKind::kOneField: return "one_field";
    case LineKind::kManyFields: return "many_fields";
    case LineKind::kError: return "error";
  }
  return {};
}

// These words tell how the file was chosen, matching the four cases that source_text spells out as
// sentences.
std::string_view key(Source source) {
  switch (source) {
    case Source::kArgument: return "argument";
    case Source::kSettings: return "settings";
    case Source::kNoSettings: return "no_settings";
    case Source::kFallback: return "fallback";
  }
  return {};
}
// clang-format on

bool is_shown(const Line& line) { return !is_blank(line); }

// The order of the steps is the order of the lines printed. Two kinds of open error end the report
// early, so everything from the loop over the lines onward can count on a file that was opened.
std::vector<std::string> report_text(const Report& report) {
  std::vector<std::string> out;
  // When the file that failed to open is the settings file itself, no definition file was reached.
  // One line says so, and neither a source nor an exit code follows.
  if (report.open_error != 0 && report.file == kSettingsFile) {
    out.push_back(format(kSettingsError, {report.file, number(report.open_error)}));
    return out;
  }
  out.push_back(source_text(report));
  if (report.open_error != 0) {
    out.push_back(format(kOpenError, {report.file, number(report.open_error)}));
    // Only a file given as an argument gets this line. It tells which file Penmap would read in
    // its place, while the report still ends as unusable.
    if (report.source == Source::kArgument) out.push_back(format(kOpenFallback, {kDefaultDefFile}));
    out.push_back(format(kUnusable, {number(report.exit_status())}));
    return out;
  }
  const std::string indent = "    ";
  for (const Line& line : report.lines) {
    if (!is_shown(line)) continue;
    out.push_back(format(kLineHead, {number(line.number), shown(line.text)}));
    out.push_back(indent + reading_text(line));
    // Notes sit two spaces deeper than the reading, six in all, so that they read as belonging to
    // it.
    for (const Finding& f : line.findings) out.push_back(indent + "  " + message(line, f));
  }
  // An error ends the reading, so the lines shown above may not be the whole file.
  if (report.error != 0) out.push_back(std::string(kLaterLines));
  for (FileNote note : report.file_notes) out.push_back(format(kFileHead, {message(note)}));
  // After an error the table is left out even if pairs were read before it, since Penmap stops
  // there and never uses them.
  if (report.error == 0 && report.tables.PAIR_COUNT > 0) {
    out.push_back(std::string(kTableHead));
    out.push_back(overview_header());
    // Pairs are counted from 1 and each row starts four further on: with 6 pairs, rows start at 1
    // and 5.
    for (int i = 1; i <= report.tables.PAIR_COUNT; i += 4) {
      std::string row = overview_row(report.tables, i);
      // If the row is all spaces, find_last_not_of returns npos and adding 1 wraps round to 0, so
      // the whole row is erased instead of the call failing.
      row.erase(row.find_last_not_of(' ') + 1);  // as the window shows it
      out.push_back(std::move(row));
    }
  }
  // This follows the same rule as the table: an error makes the count 0, whatever had been read by
  // then.
  out.push_back(format(kPairCount, {number(report.error == 0 ? report.tables.PAIR_COUNT : 0)}));
  const int status = report.exit_status();
  // The order matters: 0 means no findings, kFindingsStatus a usable file with findings, and
  // whatever is left is treated as a file Penmap cannot use. A new status would fall into that
  // last case unless it is given a branch.
  if (status == 0) {
    out.push_back(std::string(kClean));
  } else if (status == kFindingsStatus) {
    out.push_back(format(kFindings, {number(report.finding_count()), number(status)}));
  } else {
    out.push_back(format(kUnusable, {number(status)}));
  }
  return out;
}

}  // namespace penmap::check
