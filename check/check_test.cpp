#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "definitions/default_file.h"
#include "definitions/getbj.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"
#include "platform/headless/headless_runtime.h"
#include "platform/memory_file_service.h"
#include "testing/faulty_file_service.h"

namespace penmap::check {
namespace {

// What a report says, in short: "N:kind" for each line it shows, "N:note" for each of the
// line's findings, "file:note" for the whole file.
std::vector<std::string> summary(const Report& report) {
  std::vector<std::string> out;
  for (const Line& line : report.lines) {
    if (!is_shown(line)) continue;
    const std::string n = std::to_string(line.number) + ":";
    out.push_back(n + std::string(key(line.kind)));
    for (const Finding& f : line.findings) out.push_back(n + std::string(key(f.note)));
  }
  for (FileNote note : report.file_notes) out.push_back("file:" + std::string(key(note)));
  return out;
}

Report check_content(const std::string& content) {
  platform::MemoryFileService fs;
  fs.set_bytes("t.def", content);
  return check_file(fs, "t.def");
}

std::string pairs(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += std::to_string(i) + " " + std::to_string(i) + "\r\n";
  return out;
}

TEST(Check, EachFinding) {
  std::string many = "1";
  for (int i = 0; i < 100; ++i) many += " 1";
  std::vector<std::string> past_limit{"257:pair", "257:past_256", "257:overwritten"};
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> expected;
    int status;
  } cases[] = {
      {"clean pairs, blank and comment lines not shown",
       "! a\r\n   \r\n\t\r\n  !x\r\n7 1 !\x90\x85\r\n3\t2\r\n",
       {"5:pair", "6:pair"},
       0},
      {"fewer than 3 bytes", "12\r\n7 1\r\n", {"1:short", "2:pair"}, 3},
      {"a comma", "8,2\r\n7 1\r\n", {"1:one_field", "1:separator", "2:pair"}, 3},
      {"a full-width blank",
       "8\x81\x40"
       "2\r\n7 1\r\n",
       {"1:one_field", "1:full_width_blank", "2:pair"},
       3},
      {"three numbers", "8 2 9\r\n7 1\r\n", {"1:many_fields", "2:pair"}, 3},
      {"a comment without its mark",
       "3 2 \x8d\x95\r\n7 1\r\n",
       {"1:many_fields", "1:comment_without_mark", "2:pair"},
       3},
      {"full-width digits",
       "\x82V \x82T\r\n",
       {"1:pair", "1:not_a_number", "1:full_width_digits", "1:not_a_number"},
       3},
      {"words", "ab 2\r\n", {"1:pair", "1:not_a_number"}, 3},
      {"a decimal comma", "1,5 2\r\n", {"1:pair", "1:trailing_bytes"}, 3},
      {"a fraction", "1.5 2\r\n", {"1:pair", "1:rounded"}, 3},
      {"negative numbers", "-1 3\r\n6 -1\r\n", {"1:pair", "1:negative", "2:pair", "2:negative"}, 3},
      {"a colour twice",
       "7 1\r\n7 3\r\n",
       {"1:pair", "1:same_colour", "2:pair", "2:same_colour"},
       3},
      {"a width twice", "1 3\r\n4 3\r\n", {"1:pair", "1:same_width", "2:pair", "2:same_width"}, 3},
      {"a number out of range",
       "7 1\r\n32768 1\r\n8 2\r\n",
       {"1:pair", "2:error", "2:overflow"},
       6},
      {"more than 100 fields", many + "\r\n7 1\r\n", {"1:error", "1:too_many_fields"}, 9},
      {"a line over 32,767 bytes",
       "7 1\r\n" + std::string(32768, 'x') + "\r\n",
       {"1:pair", "2:error", "2:line_too_long"},
       15},
      {"no pair", "! a\r\n", {"file:no_pair"}, 1},
      {"line feeds only",
       "7 1\n3 2\n! x\n",
       {"1:many_fields", "file:line_feeds", "file:no_pair"},
       1},
      {"UTF-8", "7 1 !\xe6\xb0\xb4\r\n", {"1:pair", "file:utf8"}, 3},
      {"a final end-of-file byte", "7 1\r\n\x1a", {"1:pair", "file:final_end_byte"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report report = check_content(c.content);
    EXPECT_EQ(summary(report), c.expected);
    EXPECT_EQ(report.exit_status(), c.status);
  }
}

TEST(Check, PairsPastTheLimitOverwriteRow256) {
  const Report report = check_content(pairs(300));
  EXPECT_EQ(report.tables.PAIR_COUNT, 256);
  const auto notes_of = [&](int line) {
    std::vector<std::string> out;
    for (const Finding& f : report.lines[static_cast<std::size_t>(line - 1)].findings) {
      out.push_back(std::string(key(f.note)) + " " + std::to_string(f.line_applies));
    }
    return out;
  };
  EXPECT_EQ(notes_of(255), std::vector<std::string>{});
  EXPECT_EQ(notes_of(256), std::vector<std::string>{"overwritten 300"});
  EXPECT_EQ(notes_of(299), (std::vector<std::string>{"past_256 0", "overwritten 300"}));
  EXPECT_EQ(notes_of(300), std::vector<std::string>{"past_256 0"});
  EXPECT_EQ(report.exit_status(), kFindingsStatus);
}

TEST(Check, NamesTheLineThatApplies) {
  const Report report = check_content("5 2\r\n5 8\r\n1 3\r\n5 -1\r\n4 3\r\n");
  const Finding& colour = report.lines[0].findings[0];
  EXPECT_EQ(colour.note, Note::kSameColour);
  EXPECT_EQ(colour.lines, (std::vector<int>{2, 4}));
  EXPECT_EQ(colour.line_applies, 4);
  EXPECT_EQ(colour.number, -1);
  EXPECT_EQ(platform::cp932_to_display(message(report.lines[0], colour)),
            "色 5 は 2, 4 行目にもあります: JW(色)->Ku(太) では 4 行目の組（太さ -1）が使われます");
  const Finding& width = report.lines[2].findings[0];
  EXPECT_EQ(width.note, Note::kSameWidth);
  EXPECT_EQ(width.line_applies, 5);
  EXPECT_EQ(width.number, 4);
}

// The example of the README, whole.
// clang-format off
TEST(Check, TheWholeReport) {
  const Report report = check_content(
      "! \x8e\xe6\x88\xf8\x90\xe6 B \x82\xcc\x90\xfc\x82\xcc\x91\xbe\x82\xb3\r\n"  // ! 取引先 B の線の太さ
      "    7    1    !\x90\x85\r\n"  //     7    1    !水
      "    3    2    !\x8d\x95\r\n"  //     3    2    !黒
      "8,3\r\n"
      "2 3 \x97\xce\r\n"  // 2 3 緑
      "1.5  4\r\n"
      "5\x81@5\r\n"  // 5　5
      "7    6\r\n"
  );
  std::string text;
  for (const std::string& line : report_text(report)) text += platform::cp932_to_display(line) + "\n";
  EXPECT_EQ(text,
            "定義ファイル: t.def（引数で指定）\n"
            "2行目:     7    1    !水\n"
            "    組: 色 7、太さ 1 → 表の 1 行目\n"
            "      色 7 は 8 行目にもあります: JW(色)->Ku(太) では 8 行目の組（太さ 6）が使われます\n"
            "3行目:     3    2    !黒\n"
            "    組: 色 3、太さ 2 → 表の 2 行目\n"
            "4行目: 8,3\n"
            "    読まれません: 欄が 1 つだけです\n"
            "      区切りに「,」が使われています: 数の間は空白かタブで区切ってください\n"
            "5行目: 2 3 緑\n"
            "    読まれません: 欄が 3 つあります（組は欄 2 つ）\n"
            "      「緑」からがコメントなら、その前に「!」を書いてください\n"
            "6行目: 1.5  4\n"
            "    組: 色 2、太さ 4 → 表の 3 行目\n"
            "      色の 1.5 は 2 に丸められます\n"
            "7行目: 5　5\n"
            "    読まれません: 欄が 1 つだけです\n"
            "      全角の空白は区切りになりません: 半角の空白かタブにしてください\n"
            "8行目: 7    6\n"
            "    組: 色 7、太さ 6 → 表の 4 行目\n"
            "      色 7 は 2 行目にもあります: JW(色)->Ku(太) では 8 行目の組（太さ 6）が使われます\n"
            "有効な設定一覧（設定確認の表示）:\n"
            "JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)\n"
            "    7 --  1           3 --  2           2 --  4           7 --  6\n"
            "組の数: 4\n"
            "指摘 6 件（終了コード 3）\n");
}
// clang-format on

TEST(Check, LinesShownWhole) {
  const Report report = check_content("7\n1 x\x1b\r\n" + std::string(200, 'y') + " 1\r\n");
  const std::vector<std::string> text = report_text(report);
  EXPECT_EQ(text[1], "1\x8d\x73\x96\xda: 7\\x0A1 x\\x1B");  // 1行目
  EXPECT_EQ(text[4], "2\x8d\x73\x96\xda: " + std::string(160, 'y') + "...");
}

// Which file the check reads without an argument, and that it writes none. The default
// file is read as the start writes it anew, whatever the folder holds.
TEST(CheckCurrent, TheFileTheToolWouldLoad) {
  const std::string def(kDefaultDefFile);
  const std::string written = default_definition_bytes(def);
  struct Case {
    std::string name;
    std::optional<std::string> settings, mine, held_default;
    Source source;
    std::string file;
    std::vector<std::string> file_notes;
    int status;
    int named_error = 0;  // kFallback: why the named file did not open
  } cases[] = {
      {"the settings name it",
       "mine.def\r\n 2 \r\n",
       "1 2\r\n",
       written,
       Source::kSettings,
       "mine.def",
       {},
       0},
      {"named but missing",
       "mine.def\r\n",
       std::nullopt,
       written,
       Source::kFallback,
       def,
       {"final_end_byte", "written_at_start"},
       3,
       err::kFileNotFound},
      {"an empty name",
       "\r\n 1 \r\n",
       "1 2\r\n",
       written,
       Source::kFallback,
       def,
       {"final_end_byte", "written_at_start"},
       3,
       err::kBadFileName},
      {"no settings file",
       std::nullopt,
       "1 2\r\n",
       written,
       Source::kNoSettings,
       def,
       {"final_end_byte", "written_at_start"},
       0},
      {"an empty settings file",
       "\x1a",
       "1 2\r\n",
       std::nullopt,
       Source::kNoSettings,
       def,
       {"final_end_byte", "written_at_start"},
       0},
      {"the default file edited",
       def + "\r\n",
       std::nullopt,
       "7 1\r\n",
       Source::kSettings,
       def,
       {"final_end_byte", "edits_lost"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService fs;
    if (c.settings) fs.set_bytes(kSettingsFile, *c.settings);
    if (c.mine) fs.set_bytes("mine.def", *c.mine);
    if (c.held_default) fs.set_bytes(def, *c.held_default);
    platform::FaultyFileService logged(fs);
    const Report report = check_current(logged);
    EXPECT_EQ(report.source, c.source);
    EXPECT_EQ(report.file, c.file);
    std::vector<std::string> notes;
    for (FileNote note : report.file_notes) notes.emplace_back(key(note));
    EXPECT_EQ(notes, c.file_notes);
    EXPECT_EQ(report.exit_status(), c.status);
    EXPECT_EQ(report.tables.PAIR_COUNT, c.file == def ? 6 : 1);
    for (const std::string& call : logged.calls()) EXPECT_TRUE(call.ends_with(" read")) << call;
    if (c.source == Source::kFallback) {
      EXPECT_EQ(report.named, c.settings->substr(0, c.settings->find('\r')));
      EXPECT_EQ(report.named_error, c.named_error);
    }
  }
}

TEST(CheckCurrent, AnUnreadableSettingsFileStopsTheTool) {
  platform::MemoryFileService fs;
  fs.set_bytes(kSettingsFile, "mine.def\r\n");
  platform::FaultyFileService faulty(fs);
  faulty.deny(kSettingsFile);
  EXPECT_EQ(check_current(faulty).exit_status(), err::kAccessDenied);
}

TEST(CheckFile, AFileThatCannotBeOpened) {
  platform::MemoryFileService fs;
  fs.set_bytes("locked.def", "1 2\r\n");
  platform::FaultyFileService faulty(fs);
  faulty.deny("locked.def");
  EXPECT_EQ(check_file(faulty, "missing.def").exit_status(), err::kFileNotFound);
  EXPECT_EQ(check_file(faulty, "locked.def").exit_status(), err::kAccessDenied);
  EXPECT_EQ(check_file(faulty, "bad*.def").exit_status(), err::kBadFileName);
}

// The check and the loader over the same files find the same pairs in the same rows, or
// stop with the same error.
std::vector<std::string> loader_files() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(PENMAP_DEFINITIONS_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.push_back(fuzz::grown_input(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
  }
  EXPECT_GT(out.size(), 10u);
  for (const std::string& extra :
       {pairs(300), pairs(256), std::string("5 2\r\n-5 8\r\n\x82V \x82T\r\n1,5 2.5\r\n"),
        std::string("7 1\r\n\xef\xbb\xbf"
                    "3 2\r\n1 1 1\r\n"),
        std::string(40000, '1')}) {
    out.push_back(extra);
  }
  return out;
}

TEST(CheckAndLoader, SamePairsInTheSameRows) {
  for (const std::string& content : loader_files()) {
    SCOPED_TRACE(platform::cp932_to_display(content.substr(0, 40)));
    platform::MemoryFileService fs;
    fs.set_bytes("t.def", content);
    std::ostringstream transcript;
    platform::HeadlessRuntime rt({}, transcript, fs);
    text::TextFiles files(fs);
    std::string def = "t.def";
    PairTables loaded;
    int loader_status = 0;
    try {
      GETBJ(def, loaded, files, rt);
    } catch (const Error& e) {
      loader_status = e.number();
    } catch (const ProgramEnd& end) {
      loader_status = end.code;
    }

    const Report report = check_file(fs, "t.def");
    const int status = report.exit_status();
    EXPECT_EQ(status == kFindingsStatus ? 0 : status, loader_status);
    if (loader_status != 0) continue;
    ASSERT_EQ(report.tables.PAIR_COUNT, loaded.PAIR_COUNT);
    for (int r = 1; r <= loaded.PAIR_COUNT; ++r) {
      EXPECT_EQ(report.tables.PAIR_TABLE[static_cast<std::size_t>(r)],
                loaded.PAIR_TABLE[static_cast<std::size_t>(r)])
          << "row " << r;
    }
    // Every row is told at the line of the pair it holds.
    for (const Line& line : report.lines) {
      if (line.kind != LineKind::kPair) continue;
      const auto& row = loaded.PAIR_TABLE[static_cast<std::size_t>(line.row)];
      const bool overwritten =
          std::any_of(line.findings.begin(), line.findings.end(),
                      [](const Finding& f) { return f.note == Note::kOverwritten; });
      if (!overwritten) {
        EXPECT_EQ(row, (std::array<std::int16_t, 3>{0, line.colour, line.width}));
      }
    }
  }
}

}  // namespace
}  // namespace penmap::check
