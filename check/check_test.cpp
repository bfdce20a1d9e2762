/*
 * Runs the definition-file check over small in-memory files and compares what it tells with exact
 * expectations. Most of the work goes through check_content and check_in, which turn one run into
 * short "line:key" strings plus the text report; tests that need a finding's own fields call
 * check_file directly and gather them in the callback. The same contents, along with a corpus read
 * from disk, also go through the real loader, and both must end with the same table or the same
 * stop. The output sinks append to local strings, so a report is complete only after end and then
 * flush have been called.
 */
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "check/messages.h"
#include "check/report.h"
#include "definitions/default_file.h"
#include "definitions/loader.h"
#include "definitions/tables_testing.h"
#include "errors/error.h"
#include "errors/error_meaning.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"

namespace penmap::check {
namespace {

// What a check tells, in short: "N:kind" for each line it shows, "N:note" for each of the
// line's findings, "file:note" for the whole file; and its messages and whole text report.
struct Checked {
  Report report;
  std::vector<std::string> summary;
  std::vector<std::string> messages;  // of the lines' findings
  std::string text;                   // the text report
};

// Runs one check with a single callback that feeds both the summary and the text writer, so the
// two describe the same lines in the same order. The summary therefore follows the order of
// telling: a line's kind first, then its findings. A line with a comma, "8,2", gives "1:one_field"
// and then "1:separator".
Checked check_in(platform::FileService& fs, const std::string& name) {
  Checked c;
  std::string text;
  // The sink takes the text by reference and returns true for each piece it is handed. The text is
  // declared before the output, and the output before its writer, so each outlives what was built
  // on it.
  Output out([&](std::string_view utf8) {
    text += utf8;
    return true;
  });
  const std::unique_ptr<ReportWriter> writer = text_report(out);
  c.report = check_file(fs, name, Source::kArgument, [&](const Report& r, const Line& line) {
    const std::string n = std::to_string(line.number) + ":";
    c.summary.push_back(n + std::string(key(line.kind)));
    for (const Finding& f : line.findings) {
      c.summary.push_back(n + std::string(key(f.note)));
      c.messages.push_back(message(line, f));
    }
    // The writer is handed the line while the check is still running, with the report as it stands
    // at that moment; the final report goes to end below.
    writer->line(r, line);
  });
  writer->end(c.report);
  // Has to come before the text is copied below, for the output may still be holding part of the
  // report.
  out.flush();
  // The whole-file notes are known once the check has returned, so they stand last in each
  // expected list, after the notes of the lines.
  for (FileNote note : c.report.file_notes) c.summary.push_back("file:" + std::string(key(note)));
  c.text = text;
  return c;
}

// Each call has a fresh file service holding one file, so no case can see what an earlier one
// left. The name t.def is also the one the expected report texts show.
Checked check_content(const std::string& content) {
  platform::MemoryFileService fs;
  fs.set_bytes("t.def", content);
  return check_in(fs, "t.def");
}

// Gives lines "1 1", "2 2" and so on, ended by CR LF. No colour or width comes twice, so no
// same-colour or same-width finding mixes with what a test looks for. A count of 0 gives an empty
// file.
std::string pairs(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += std::to_string(i) + " " + std::to_string(i) + "\r\n";
  return out;
}

// The code page 932 bytes of a UTF-8 text, as users' files hold it.
std::string sjis(std::string_view utf8) { return platform::utf8_to_cp932(utf8).value(); }

// Puts a zero byte after each character, which is UTF-16 with the low byte first, and true for
// ASCII text alone. A caller that wants the text without its mark drops the first two bytes.
std::string utf16(std::string_view ascii) {
  std::string out = "\xff\xfe";  // the byte-order mark
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// The check and the loader over the same file find the same pairs in the same rows, or stop
// with the same error; every pair the check tells is the row the loader holds.
void expect_agreement_with_loader(const std::string& content) {
  platform::MemoryFileService fs;
  fs.set_bytes("t.def", content);
  text::TextFiles files(fs);
  LoadSteps untold;
  PairTables loaded;
  // The loader's error, else 1 when it found no pair (the tool then ends with status 1).
  int loader_status = 0;
  // Both opening and reading are inside the try, since a file can be refused at either step and
  // the check has to give the same error number for both.
  try {
    text::Reader in = open_definition_file("t.def", files);
    read_pairs(loaded, in, untold);
    if (loaded.row_count == 0) loader_status = 1;
  } catch (const Error& e) {
    loader_status = e.number();
  }

  std::vector<Line> told;
  const Report report = check_file(fs, "t.def", Source::kArgument,
                                   [&](const Report&, const Line& line) { told.push_back(line); });
  const int status = report.exit_status();
  // The loader knows nothing of findings: a file that only calls for attention loads normally. The
  // findings status is therefore taken as 0 before comparing, while 1 for no pair and the error
  // numbers must match exactly.
  EXPECT_EQ(status == kFindingsStatus ? 0 : status, loader_status);
  // After a stop or an empty table only the status is compared; the rows are compared when both
  // sides loaded the file.
  if (loader_status != 0) return;
  // Fatal on purpose of what follows: the loop below indexes both tables by the same row, which
  // tells nothing once their counts differ.
  ASSERT_EQ(report.tables.row_count, loaded.row_count);
  for (std::size_t i = 0; i < loaded.pairs().size(); ++i) {
    EXPECT_EQ(report.tables.rows[i], loaded.rows[i]) << "row " << i + 1;
  }
  // Every row is told at the line of the pair it holds.
  for (const Line& line : told) {
    // Lines of other kinds hold no row. A UTF-16 or binary file is told with no lines at all, so
    // for these the comparison of the tables above is the whole proof.
    if (line.kind != LineKind::kPair) continue;
    // Rows are told counting from 1, as the report shows them, while the table's array counts from
    // 0.
    const Pair& row = loaded.rows[static_cast<std::size_t>(line.row - 1)];
    const bool overwritten =
        std::any_of(line.findings.begin(), line.findings.end(),
                    [](const Finding& f) { return f.note == Note::kOverwritten; });
    if (!overwritten) {
      // The parentheses round the pair keep the macro from taking the comma between its fields as
      // one between arguments.
      EXPECT_EQ(row, (Pair{.colour = line.colour, .width = line.width}));
    }
  }
}

// Each case fixes the full list of notes, their order and the exit status, so a new or moved note
// fails it. Halves go to the even number: 2.5 is read as 2 and 3.5 as 4. The range is tested after
// rounding, so 32767.5 becomes 32768 and stops the file with status 6. A stop also ends the
// telling of lines: the pair "8 2" after an overflow is not in the expected list, although a later
// pair can still change the wording of an earlier finding.
TEST(Check, EachFinding) {
  // One field and then 100 more make 101, the smallest count over the limit of 100.
  std::string many = "1";
  for (int i = 0; i < 100; ++i) many += " 1";
  struct Case {
    std::string name;
    // The raw bytes of the file. Where a case holds NUL bytes inside a literal, its length is
    // given as well, since the string would otherwise end at the first NUL; a changed literal
    // needs its length counted again.
    std::string content;
    std::vector<std::string> expected;
    int status;
    // Left empty, the case compares only the summary and the status.
    std::string said = {};  // a message the text report must give
  } cases[] = {
      {"clean pairs, blank and comment lines not shown",
       sjis("! a\r\n   \r\n\t\r\n  !x\r\n7 1 !水\r\n3\t2\r\n"),
       {"5:pair", "6:pair"},
       0},
      {"fewer than 3 bytes", "12\r\n7 1\r\n", {"1:short", "2:pair"}, 3},
      {"a comma", "8,2\r\n7 1\r\n", {"1:one_field", "1:separator", "2:pair"}, 3},
      {"a comma between blanks",
       "8 , 3\r\n7 1\r\n",
       {"1:many_fields", "1:separator", "2:pair"},
       3,
       "区切りに「,」が使われています: 数の間は空白かタブで区切ってください"},
      {"a full-width blank",
       sjis("8　2\r\n7 1\r\n"),
       {"1:one_field", "1:full_width_blank", "2:pair"},
       3},
      {"a leading full-width blank",
       sjis("　7 1\r\n"),
       {"1:pair", "1:full_width_blank", "1:not_a_number"},
       3,
       "全角の空白は区切りになりません: 半角の空白かタブにしてください"},
      {"three numbers", "8 2 9\r\n7 1\r\n", {"1:many_fields", "2:pair"}, 3},
      {"numbers too large to read on a line that is passed over",
       "1d999 2 3\r\n8 2 1d999\r\n7 1\r\n",
       {"1:many_fields", "2:many_fields", "3:pair"},
       3},
      {"a comment without its mark",
       sjis("3 2 黒\r\n7 1\r\n"),
       {"1:many_fields", "1:comment_without_mark", "2:pair"},
       3},
      {"a full-width comment mark",
       sjis("3 2 ！黒\r\n7 1\r\n"),
       {"1:many_fields", "1:full_width_mark", "2:pair"},
       3,
       "全角の「！」はコメントの印になりません: 半角の「!」にしてください"},
      {"full-width digits",
       sjis("７ ４\r\n"),
       {"1:pair", "1:not_a_number", "1:full_width_digits", "1:not_a_number"},
       3},
      {"words", "ab 2\r\n", {"1:pair", "1:not_a_number"}, 3},
      {"a field ending in a lone lead byte",
       "\"ab\x90\" 2\r\n",  // a lead byte, then the quote
       {"1:pair", "1:not_a_number"},
       3,
       "色の「\"ab\\x90\"」は数ではないので 0 と読まれます"},
      {"a decimal comma", "1,5 2\r\n", {"1:pair", "1:trailing_bytes"}, 3},
      {"a fraction", "1.5 2\r\n", {"1:pair", "1:rounded"}, 3},
      {"a half rounded to the even number",
       "2.5 1\r\n3.5 2\r\n",
       {"1:pair", "1:rounded", "2:pair", "2:rounded"},
       3,
       "色の 2.5 は 2 に丸められます（ちょうど半分は四捨五入ではなく、偶数のほうへ丸められます）"},
      {"negative numbers",
       "-1 3\r\n6 -1\r\n",
       {"1:pair", "1:negative", "2:pair", "2:negative"},
       3,
       "太さが負の数です: JW(色)->Ku(太) では、色 6 の線の太さは変わりません"},
      {"a negative width a later row shadows",
       "7 -1\r\n7 2\r\n",
       {"1:pair", "1:negative", "1:same_colour", "2:pair", "2:same_colour"},
       3,
       "太さが負の数です: JW(色)->Ku(太) では、色 7 の線に 2 行目の組（太さ 2）が使われ、"
       "この組は使われません"},
      {"a negative colour a later row shadows",
       "-1 3\r\n5 3\r\n",
       {"1:pair", "1:negative", "1:same_width", "2:pair", "2:same_width"},
       3,
       "色が負の数です: Ku(太)->JW(色) では、太さ 3 の線に 2 行目の組（色 5）が使われ、"
       "この組は使われません"},
      {"a colour twice",
       "7 1\r\n7 3\r\n",
       {"1:pair", "1:same_colour", "2:pair", "2:same_colour"},
       3},
      {"a width twice", "1 3\r\n4 3\r\n", {"1:pair", "1:same_width", "2:pair", "2:same_width"}, 3},
      {"a negative counterpart that applies last",
       "7 1\r\n7 -1\r\n",
       {"1:pair", "1:same_colour", "2:pair", "2:negative", "2:same_colour"},
       3,
       "色 7 は 2 行目にもあります: JW(色)->Ku(太) では 2 行目の組（太さ -1）が最後の組ですが、"
       "負の数なので、色 7 の線の太さは変わりません"},
      {"a number out of range",
       "7 1\r\n32768 1\r\n8 2\r\n",
       {"1:pair", "2:error", "2:overflow"},
       6,
       "色の「32768」は -32768～32767 の外です"},
      {"a fraction that rounds out of range",
       "7 32767.5\r\n",
       {"1:error", "1:overflow"},
       6,
       "太さの「32767.5」は丸めると 32768 になり、-32768～32767 の外です"},
      {"more than 100 fields",
       many + "\r\n7 1\r\n",
       {"1:error", "1:too_many_fields"},
       9,
       "欄が 100 個を超えています"},
      {"a line over 32,767 bytes",
       "7 1\r\n" + std::string(32768, 'x') + "\r\n",
       {"1:pair", "2:error", "2:line_too_long"},
       15},
      {"no pair", "! a\r\n", {"file:no_pair"}, 1},
      {"line feeds only",
       "7 1\n3 2\n! x\n",
       {"1:many_fields", "file:line_feeds", "file:no_pair"},
       1},
      {"UTF-8", "7 1 !水\r\n", {"1:pair", "file:utf8"}, 3},
      {"a UTF-8 byte-order mark: passed over, and no finding",
       "\xef\xbb\xbf! a\r\n7 1\r\n",  // the mark's bytes
       {"2:pair", "file:byte_order_mark"},
       0},
      {"a UTF-8 byte-order mark before the first pair",
       "\xef\xbb\xbf"
       "7 1\r\n",
       {"1:pair", "file:byte_order_mark"},
       0},
      {"UTF-8 with a byte-order mark and Japanese",
       "\xef\xbb\xbf"
       "7 1 !\xe6\xb0\xb4\r\n",  // 水 in UTF-8
       {"1:pair", "file:utf8", "file:byte_order_mark"},
       3},
      {"one NUL byte: dropped, and every line told",
       std::string("7 1\r\n3\0 2\r\n", 11),
       {"1:pair", "2:pair", "file:nul_bytes"},
       3},
      {"a copy padded with NUL bytes",
       "7 1\r\n3 2\r\n" + std::string(4096, '\0'),
       {"1:pair", "2:pair", "file:nul_bytes"},
       3},
      {"NUL bytes between the digits of a number",
       std::string("7 1\r\n1\0"
                   "0 2\r\n",
                   12),
       {"1:pair", "2:pair", "file:nul_bytes"},
       3},
      {"a line of a full-width blank looks empty: no finding",
       sjis("　\r\n7 1\r\n　　\r\n"),
       {"1:short", "2:pair", "3:one_field"},
       0},
      {"a comment written //: the numbers are separated",
       "3 2 // black\r\n7 1\r\n",
       {"1:many_fields", "1:comment_without_mark", "2:pair"},
       3,
       "「//」からがコメントなら、その前に「!」を書いてください"},
      {"line feeds before each carriage return join no lines",
       "7 1\n\r3 2\n\r\n7 4\r\n",
       {"1:pair", "1:same_colour", "2:pair", "3:pair", "3:same_colour"},
       3},
      {"a line feed that joins two lines",
       "7 1\r\n3 2\n5 5\r\n",
       {"1:pair", "2:many_fields", "file:line_feeds"},
       3,
       "CR のない改行（LF）で、前後の行が 1 行につながっています（2 行目）: LF だけでは行は終わりま"
       "せん。行末を CR LF にして保存してください"},
      {"a negative counterpart a pair after the stop shadows",
       "7 -1\r\n32768 1\r\n7 2\r\n",
       {"1:pair", "1:negative", "1:same_colour", "2:error", "2:overflow"},
       6,
       "止まる行を直すと、太さが負の数です: JW(色)->Ku(太) では、色 7 の線に 3 行目の組（太さ 2）"
       "が使われ、この組は使われません"},
      {"half-width kana of code page 932 that also read as UTF-8",
       sjis("7 1 !ﾎｿ\r\n3 2 !ﾅｼ\r\n"),
       {"1:pair", "2:pair"},
       0},
      {"UTF-16 with a byte-order mark: one note, no line-feed advice",
       utf16("7 1\r\n3 2\r\n"),
       {"file:utf16"},
       3},
      {"UTF-16 without one", utf16("7 1\r\n3 2\r\n").substr(2), {"file:utf16"}, 3},
      {"not a text file: one note, no lines",
       "7 1\r\n" +
           std::string("\x7f"
                       "ELF") +
           std::string(12, '\0') + "\x02\x03\x04\x05\r\n",
       {"file:binary"},
       3},
      {"a final end-of-file byte", "7 1\r\n\x1a", {"1:pair", "file:final_end_byte"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked checked = check_content(c.content);
    EXPECT_EQ(checked.summary, c.expected);
    EXPECT_EQ(checked.report.exit_status(), c.status);
    // Run for every case, so the expectations above cannot drift from what the loader really does
    // with the same bytes.
    expect_agreement_with_loader(c.content);
    if (!c.said.empty()) {
      EXPECT_NE(checked.text.find(c.said), std::string::npos) << checked.text;
    }
  }
}

// The reading of a line that gives no pair, in words.
TEST(Check, WhyALineGivesNoPair) {
  // The first two lines differ in where the bytes are counted: "12" has 2 bytes in all, while
  // "1!x" has 3 but only 1 before its comment mark. The last line is a real pair, so the file is
  // not also reported as having none.
  const Checked c = check_content("12\r\n1!x\r\n8 2 9\r\n8\r\n7 1\r\n");
  EXPECT_NE(c.text.find("1行目: 12\n    読まれません: 3 バイトに足りません\n"), std::string::npos)
      << c.text;
  EXPECT_NE(c.text.find("2行目: 1!x\n    読まれません: 「!」より前が 3 バイトに足りません\n"),
            std::string::npos);
  EXPECT_NE(c.text.find("3行目: 8 2 9\n    読まれません: 欄が 3 個あります（組は欄 2 個）\n"),
            std::string::npos);
}

// A file of many alike lines: each reading and note is told for its first lines, the rest
// counted; every one of them is still a finding.
TEST(Check, AlikeLinesAreCountedPastTheFirstOnes) {
  std::string content = "7 1\r\n";
  for (int i = 0; i < kShownPerKind + 100; ++i) content += "8,2\r\n";
  content += "3 2 x\r\n";
  const Checked c = check_content(content);
  EXPECT_EQ(c.report.lines_passed_over, 100);
  // Each comma line adds one, shown or not, which makes kShownPerKind + 100; the last line adds
  // one more.
  EXPECT_EQ(c.report.finding_count(), kShownPerKind + 101);
  // The last line is of another kind with another note, so it is still told after the comma lines
  // have used up their share. Its number is 1 + (kShownPerKind + 100) + 1.
  EXPECT_EQ(c.summary.back(), std::to_string(kShownPerKind + 102) + ":comment_without_mark");
  // The line numbers are written out and follow from the limit: 302 is kShownPerKind + 2 with the
  // limit at 300. A change of the limit changes these numbers too.
  EXPECT_NE(c.text.find("ほかに同じ読み方・同じ指摘の行が 100 行あります（302, 303, 304, 305, 306 "
                        "… 行目。それぞれ最初の " +
                        std::to_string(kShownPerKind) + " 行だけを示しました）\n"),
            std::string::npos)
      << c.text;
}

TEST(Check, PairsPastTheLimitOverwriteRow256) {
  platform::MemoryFileService fs;
  fs.set_bytes("t.def", pairs(300));
  std::map<int, std::vector<std::string>> notes;
  const Report report =
      check_file(fs, "t.def", Source::kArgument, [&](const Report&, const Line& line) {
        // Keeps the line that applies beside each key, which the short summary leaves out. It is 0
        // for a note that names no such line.
        for (const Finding& f : line.findings) {
          notes[line.number].push_back(std::string(key(f.note)) + " " +
                                       std::to_string(f.line_applies));
        }
      });
  EXPECT_EQ(report.tables.row_count, 256);
  EXPECT_EQ(notes[255], std::vector<std::string>{});
  EXPECT_EQ(notes[256], std::vector<std::string>{"overwritten 300"});
  EXPECT_EQ(notes[299], (std::vector<std::string>{"past_256 0", "overwritten 300"}));
  EXPECT_EQ(notes[300], std::vector<std::string>{"past_256 0"});
  EXPECT_EQ(report.exit_status(), kFindingsStatus);
}

TEST(Check, NamesTheLineThatApplies) {
  platform::MemoryFileService fs;
  fs.set_bytes("t.def", "5 2\r\n5 8\r\n1 3\r\n5 -1\r\n4 3\r\n");
  std::map<int, std::vector<Finding>> findings;
  std::map<int, std::string> first_message;
  check_file(fs, "t.def", Source::kArgument, [&](const Report&, const Line& line) {
    findings[line.number] = line.findings;
    // The message is made here, while the line is at hand, for it takes the colour it names from
    // the line and not from the finding.
    if (!line.findings.empty()) first_message[line.number] = message(line, line.findings[0]);
  });
  const Finding& colour = findings[1][0];
  EXPECT_EQ(colour.note, Note::kSameColour);
  EXPECT_EQ(colour.lines, (std::vector<int>{2, 4}));
  EXPECT_EQ(colour.line_applies, 4);
  EXPECT_EQ(colour.number, -1);
  EXPECT_EQ(
      first_message[1],
      "色 5 は 2, 4 行目にもあります: JW(色)->Ku(太) では 4 行目の組（太さ -1）が最後の組ですが、"
      "負の数なので、色 5 の線の太さは変わりません");
  const Finding& width = findings[3][0];
  EXPECT_EQ(width.note, Note::kSameWidth);
  EXPECT_EQ(width.line_applies, 5);
  EXPECT_EQ(width.number, 4);
}

// The example of the README, whole.
TEST(Check, TheWholeReport) {
  const Checked c =
      check_content(sjis("! 取引先 B の線の太さ\r\n"
                         "    7    1    !水\r\n"
                         "    3    2    !黒\r\n"
                         "8,3\r\n"
                         "2 3 緑\r\n"
                         "1.5  4\r\n"
                         "5　5\r\n"
                         "7    6\r\n"));
  EXPECT_EQ(
      c.text,
      "定義ファイル: t.def（引数で指定）\n"
      "2行目:     7    1    !水\n"
      "    組: 色 7、太さ 1 → 表の 1 番目\n"
      "      色 7 は 8 行目にもあります: JW(色)->Ku(太) では 8 行目の組（太さ 6）が使われます\n"
      "3行目:     3    2    !黒\n"
      "    組: 色 3、太さ 2 → 表の 2 番目\n"
      "4行目: 8,3\n"
      "    読まれません: 欄が 1 個だけです（組は欄 2 個）\n"
      "      区切りに「,」が使われています: 数の間は空白かタブで区切ってください\n"
      "5行目: 2 3 緑\n"
      "    読まれません: 欄が 3 個あります（組は欄 2 個）\n"
      "      「緑」からがコメントなら、その前に「!」を書いてください\n"
      "6行目: 1.5  4\n"
      "    組: 色 2、太さ 4 → 表の 3 番目\n"
      "      色の 1.5 は 2 に丸められます\n"
      "7行目: 5　5\n"
      "    読まれません: 欄が 1 個だけです（組は欄 2 個）\n"
      "      全角の空白は区切りになりません: 半角の空白かタブにしてください\n"
      "8行目: 7    6\n"
      "    組: 色 7、太さ 6 → 表の 4 番目\n"
      "      色 7 は 2 行目にもあります: JW(色)->Ku(太) では 8 行目の組（太さ 6）が使われます\n"
      "有効な設定一覧（設定確認の表示）:\n"
      "JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)\n"
      "    7 --  1           3 --  2           2 --  4           7 --  6\n"
      "組の数: 4\n"
      "指摘 6 件（終了コード 3）\n");
}

TEST(Check, LinesShownWhole) {
  const Checked c = check_content("7\n1 x\x1b\r\n" + std::string(200, 'y') + " 1\r\n");
  EXPECT_NE(c.text.find("1行目: 7\\x0A1 x\\x1B\n"), std::string::npos) << c.text;
  EXPECT_NE(c.text.find("2行目: " + std::string(160, 'y') + "...\n"), std::string::npos);
}

// Bytes of the file are shown so that none joins the character after it.
TEST(Check, ShownBytes) {
  struct Case {
    // The bytes as they stand in the file, then the UTF-8 text a reader is shown.
    std::string cp932, shown;
  } cases[] = {
      // Bytes as data: what no character of code page 932 is.
      {"a\x90", "a\\x90"},         // a lone lead byte at the end
      {"\x90\x0a", "\\x90\\x0A"},  // a lead byte before a control byte
      {sjis("水ｱ"), "水ｱ"},        // a kanji and a half-width kana
      {"\x80\xfd", "\\x80\\xFD"},  // bytes no character starts with
      {"x\ty", "x\ty"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.cp932), c.shown) << c.shown;
  // An empty name gets a visible word, so that a message never has a gap where the name should be.
  EXPECT_EQ(shown_name(""), "（空）");
  // A line feed in a name is escaped like one in a line; left as it is, it would break the
  // report's own line.
  EXPECT_EQ(shown_name("a\nb.def"), "a\\x0Ab.def");
  EXPECT_EQ(error_text(63), "エラー 63: " + std::string(error_meaning_utf8(63)));
}

// JSON shows the bytes of a line as the text report does: a byte-order mark past the first
// line, a lone lead byte, a control byte.
TEST(Check, JsonShowsTheBytesAsTheTextDoes) {
  platform::MemoryFileService fs;
  // The literals are split after a hex escape because a hex escape takes in every hex digit that
  // follows: the 3 or the A would otherwise become part of the byte.
  fs.set_bytes("t.def",
               "7 1\r\n\xef\xbb\xbf"
               "3 2\r\n\x90"
               "A x\x01y\r\n");
  std::string text, json;
  // The comma expression appends first and then gives the true that the sink has to return.
  Output text_out([&](std::string_view utf8) { return text += utf8, true; });
  Output json_out([&](std::string_view utf8) { return json += utf8, true; });
  const std::unique_ptr<ReportWriter> t = text_report(text_out), j = json_report(json_out);
  // One run feeds both writers, so a difference between the two outputs can come only from the
  // writers.
  const Report report =
      check_file(fs, "t.def", Source::kArgument, [&](const Report& r, const Line& l) {
        t->line(r, l);
        j->line(r, l);
      });
  t->end(report);
  j->end(report);
  text_out.flush();
  json_out.flush();
  // As text, and within a JSON string (its backslash escaped).
  const std::pair<std::string, std::string> lines[] = {{R"(\xEF\xBBｿ3 2)", R"(\\xEF\\xBBｿ3 2)"},
                                                       {R"(植 x\x01y)", R"(植 x\\x01y)"}};
  for (const auto& [as_text, in_json] : lines) {
    // The search takes in the text before the line and the line feed after it, so the whole line
    // has to match and not just a part of it.
    EXPECT_NE(text.find("行目: " + as_text + "\n"), std::string::npos) << text;
    EXPECT_NE(json.find("\"text\":\"" + in_json + "\""), std::string::npos) << json;
  }
}

// The check and the loader over the same files find the same pairs in the same rows, or
// stop with the same error.
std::vector<std::string> loader_files() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(PENMAP_DEFINITIONS_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses round the first iterator make this a variable; without them the line
    // would declare a function.
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.push_back(fuzz::grown_input(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
  }
  // Without this, a corpus folder that is nearly empty would let the comparison pass having tested
  // almost nothing.
  EXPECT_GT(out.size(), 10u);
  // Adds limits to the corpus: 256 pairs fill the table exactly and 300 go past it, and 40,000
  // digits without a line end make one line over the 32,767 bytes allowed. The others mix a
  // negative, full-width digits, a decimal comma, a fraction and a byte-order mark in mid-file.
  for (const std::string& extra :
       {pairs(300), pairs(256), sjis("5 2\r\n-5 8\r\n７ ４\r\n1,5 2.5\r\n"),
        std::string("7 1\r\n\xef\xbb\xbf"  // a UTF-8 byte-order mark
                    "3 2\r\n1 1 1\r\n"),
        std::string(40000, '1')}) {
    out.push_back(extra);
  }
  return out;
}

TEST(CheckAndLoader, SamePairsInTheSameRows) {
  for (const std::string& content : loader_files()) {
    // Names the failing file by its first 40 bytes, since the contents carry no file name. The cut
    // may fall within a two-byte character, which affects only this label.
    SCOPED_TRACE(platform::cp932_to_display(content.substr(0, 40)));
    expect_agreement_with_loader(content);
  }
}

}  // namespace
}  // namespace penmap::check
