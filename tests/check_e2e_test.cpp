// penmap-check end to end: the real program in a fresh folder; it must leave the folder as
// it found it.
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "messages/version.h"
#include "tests/check_run.h"

namespace penmap::e2e {
namespace {

// A definition file in code page 932 with a few typical mistakes: 8,2 and 1.5 4.
const std::string kMine = sjis("! 取引先 A\r\n7 1\r\n8,2\r\n1.5 4\r\n");

TEST(CheckE2e, TheFileTheSettingsNameInUtf8) {
  Folder dir;
  dir.write("Penmap.cfg", "mine.def\r\n 1 \r\n\x1a");
  dir.write("mine.def", kMine);
  const auto before = dir.names();
  const CheckRun run = run_check(dir, "");
  EXPECT_EQ(run.status, 3);
  // ASSERT leaves the test here when the report is too short, so the indexing below stays within
  // the vector.
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], "定義ファイル: mine.def（Penmap.cfg の 1 行目）");
  EXPECT_EQ(run.lines[1], "2行目: 7 1");
  EXPECT_EQ(run.lines.back(), "指摘 2 件（終了コード 3）");
  EXPECT_EQ(dir.names(), before);
  EXPECT_EQ(dir.read("mine.def"), kMine);
  EXPECT_EQ(dir.read("Penmap.cfg"), "mine.def\r\n 1 \r\n\x1a");
}

TEST(CheckE2e, JsonLines) {
  Folder dir;
  dir.write("mine.def", kMine);
  const CheckRun run = run_check(dir, "--json mine.def");
  EXPECT_EQ(run.status, 3);
  ASSERT_EQ(run.lines.size(), 7u);  // the file, three lines, two rows, the summary
  for (const std::string& line : run.lines) {
    EXPECT_TRUE(line.starts_with("{\"") && line.ends_with("}")) << line;
  }
  EXPECT_EQ(run.lines[0],
            "{\"kind\":\"file\",\"version\":1,\"name\":\"mine.def\",\"source\":\"argument\"}");
  // "8,2" has no blank in it, so it counts as one field and gives no pair. Only the start of the
  // object is compared; what follows the text is left open.
  EXPECT_TRUE(run.lines[2].starts_with(
      "{\"line\":3,\"kind\":\"ignored\",\"reason\":\"one_field\",\"fields\":1,\"text\":\"8,2\""))
      << run.lines[2];
  // Of the three lines told, "7 1" and "1.5 4" give the 2 pairs, and "8,2" and "1.5 4" are the 2
  // findings: a line can be both a pair and a finding.
  EXPECT_EQ(run.lines[6], "{\"kind\":\"summary\",\"pairs\":2,\"findings\":2,\"status\":3}");
}

TEST(CheckE2e, ExitStatuses) {
  // def becomes the content of t.def, and args is pasted into a shell command as it stands. In the
  // last case 63, the status of a missing file, shows that "--json" after "--" was taken as a file
  // name; as an option it would have left the default file to be checked.
  struct Case {
    std::string name, def, args;
    int status;
  } cases[] = {
      {"clean", "7 1\r\n", "t.def", 0},
      {"no pair", "! 7 1\r\n", "t.def", 1},
      {"a number out of range", "32768 1\r\n", "t.def", 6},
      {"missing", "7 1\r\n", "other.def", 63},
      {"help", "7 1\r\n", "--help", 0},
      {"help, short", "7 1\r\n", "-h", 0},
      {"version", "7 1\r\n", "--version t.def", 0},
      {"a file named like an option, after --", "7 1\r\n", "-- --json", 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("t.def", c.def);
    EXPECT_EQ(run_check(dir, c.args).status, c.status);
    // The listing is compared even for the runs that fail, so an error path may not leave a file
    // behind either.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.def"});
  }
}

// The start writes the default file anew before it is read, also when the settings name it
// by its full path: an edited copy is told, the default pairs are checked.
TEST(CheckE2e, TheDefaultFileByItsFullPath) {
  Folder dir;
  const std::string def = kDefName;
  dir.write(def, "7 1\r\n");
  // The file itself is created under the name in kDefName, but the settings must hold that name in
  // code page 932, as they are read in that encoding.
  const std::string cp932_def = sjis(def);
  dir.write("Penmap.cfg", cp932_def + "\r\n");
  const CheckRun relative = run_check(dir, "--json");
  // Only the file name is converted; the folder's path goes in front with its bytes unchanged.
  dir.write("Penmap.cfg", dir.path() + "/" + cp932_def + "\r\n");
  const CheckRun full = run_check(dir, "--json");
  for (const CheckRun* run : {&relative, &full}) {
    EXPECT_EQ(run->status, 3);
    ASSERT_FALSE(run->lines.empty());
    // The 6 pairs cannot come from the file in the folder, which holds just "7 1"; the single
    // finding is the notice about the edited copy, and it alone raises the status to 3.
    EXPECT_EQ(run->lines.back(), "{\"kind\":\"summary\",\"pairs\":6,\"findings\":1,\"status\":3}");
  }
  // The default pairs were checked in place of the edited copy, yet the copy must still be on disk
  // with its own content.
  EXPECT_EQ(dir.read(def), "7 1\r\n");
}

// The tool writes the default definition file at every start; the check does not.
TEST(CheckE2e, WritesNoDefaultFile) {
  Folder dir;
  const CheckRun run = run_check(dir, "");
  // With neither settings nor a definition file in the folder the default pairs are checked, and
  // that is no error.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// The help in Japanese, then in English; a wrong command line names the argument.
TEST(CheckE2e, HelpAndUsage) {
  Folder dir;
  const CheckRun help = run_check(dir, "--help");
  ASSERT_FALSE(help.lines.empty());
  EXPECT_EQ(help.lines[0], "使い方:");
  // Gives the index of the first line containing text, or the number of lines when none does. So
  // "less than the number of lines" below means that the text is there, and "less than the index
  // of Usage:" means that it stands in the Japanese half; a missing text fails both.
  const auto line_of = [&](std::string_view text) {
    return std::find_if(help.lines.begin(), help.lines.end(),
                        [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
           help.lines.begin();
  };
  EXPECT_LT(line_of("終了コード:"), line_of("Usage:"));
  EXPECT_LT(line_of("Exit status:"), static_cast<long>(help.lines.size()));
  EXPECT_LT(line_of("  4   結果を標準出力に書けなかった"), line_of("Usage:"));
  EXPECT_LT(line_of("  4   the report could not be written"), static_cast<long>(help.lines.size()));
  EXPECT_EQ(run_check(dir, "-h").lines, help.lines);
  EXPECT_LT(line_of("  penmap-check --version"), line_of("Usage:"));
  // The expected text is built from messages::kVersion, so a new version number needs no change
  // here. Comparing the whole vector also rules out further lines.
  EXPECT_EQ(run_check(dir, "--version").lines,
            std::vector<std::string>{"penmap-check " + std::string(messages::kVersion)});
  EXPECT_TRUE(dir.names().empty());
  struct Case {
    std::string args, said;
  } cases[] = {
      {"--fix t.def", "penmap-check: 知らないオプションです: --fix (unknown option)"},
      {"t.def u.def", "penmap-check: ファイルは 1 つだけ指定できます: u.def (only one file)"},
      {"--drawing --direction 3",
       "penmap-check: --direction のあとには 1 か 2 を書きます: 3 (--direction takes 1 or 2)"},
      {"--drawing --direction",
       "penmap-check: --direction のあとに 1 か 2 がありません (--direction takes 1 or 2)"},
      {"--direction 2 t.def",
       "penmap-check: --direction は --drawing と一緒に使います (--direction needs --drawing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The order of the redirections matters: standard error is first sent to the pipe that
    // run_shell reads, then standard output is dropped. The other way round both would be lost.
    // run_check cannot serve here, as it drops standard error.
    const CheckRun wrong = run_shell(dir, "'" PENMAP_CHECK_PATH "' " + c.args + " 2>&1 >/dev/null");
    EXPECT_EQ(wrong.status, 2);
    // Each line ends with its line feed, the last one too.
    EXPECT_EQ(
        run_shell(dir, "'" PENMAP_CHECK_PATH "' " + c.args + " 2>&1 >/dev/null | wc -l").lines,
        std::vector<std::string>{"2"});
    // This comparison cannot see whether the last line feed is there, since getline returns the
    // last line with or without it; that is why the line feeds are counted with wc above.
    EXPECT_EQ(wrong.lines,
              (std::vector<std::string>{c.said,
                                        "penmap-check --help で使い方を出します (penmap-check "
                                        "--help tells the usage)"}));
  }
}

constexpr std::string_view kOutputFailed =
    "penmap-check: 結果を標準出力に書けませんでした (the report could not be written to standard "
    "output)";

// A report that cannot be written ends with status 4 and one line on standard error, for
// a full disk and for a pipe closed by its reader.
TEST(CheckE2e, AReportThatCannotBeWritten) {
  Folder dir;
  std::string many;
  // The report has to be long: a short one could fit into the pipe whole and be written without an
  // error before head closes its end.
  for (int i = 0; i < 5000; ++i) many += std::to_string(i) + " 1\r\n";
  dir.write("t.def", many);
  for (const std::string& args : {std::string("t.def"), std::string("--json t.def")}) {
    SCOPED_TRACE(args);
    // On Linux every write to /dev/full fails as on a full disk. Standard error goes to the pipe
    // first, so the message still arrives. The status is printed as a second line, because the
    // shell's own exit status is that of echo.
    const CheckRun full =
        run_shell(dir, "'" PENMAP_CHECK_PATH "' " + args + " 2>&1 >/dev/full; echo $?");
    ASSERT_EQ(full.lines.size(), 2u);
    EXPECT_EQ(full.lines[0], kOutputFailed);
    EXPECT_EQ(full.lines[1], "4");
    // head leaves after 10 bytes, and later writes meet a pipe without a reader. The status of a
    // pipeline is that of its last command, so the program's own status and its message go through
    // files, which cat prints in the order checked below.
    const CheckRun closed =
        run_shell(dir, "( '" PENMAP_CHECK_PATH "' " + args +
                           " 2>err.txt; echo $? >status.txt ) | head -c 10 >/dev/null; "
                           "cat err.txt status.txt");
    ASSERT_EQ(closed.lines.size(), 2u);
    EXPECT_EQ(closed.lines[0], kOutputFailed);
    // A program killed by SIGPIPE would show 141 here (128 + 13) and no message, so 4 proves that
    // it outlived the signal and handled the failed write itself.
    EXPECT_EQ(closed.lines[1], "4");
  }
}

// --drawing: the drawing against the table in effect, on small drawings.
constexpr std::string_view kPairs = "7 1\r\n3 2\r\n";

// In a "/" record the sixth field is the colour and the ninth the width. In the first case colour
// 7 has width 5 and the pair "7 1" makes it 1, so it counts as changed; colour 3 already has width
// 2, as "3 2" asks, so its line stays as it is. With direction 2 the key is the width: 2 is found
// in the second column of "3 2", and colour 9 becomes 3.
TEST(CheckE2e, TheDrawingAgainstTheTable) {
  struct Case {
    std::string name, drawing, args;
    int status;
    // In the case with "x" as the colour, the field is read as 0, which has no pair: nothing is
    // changed, but the line is still rewritten. The record with eight fields is told by its line
    // number and left out of the count of records. An empty list means that the objects are not
    // compared.
    std::vector<std::string> json;  // the objects after the first
  } cases[] = {
      {"every colour paired",
       "/\t 1 2 3 4 1 7 0 0 5\r\n/\t 1 2 3 4 1 3 0 0 2\r\n",
       "",
       0,
       {"{\"kind\":\"key\",\"key\":3,\"counterpart\":2,\"records\":1,\"colour\":3,\"width\":2}",
        "{\"kind\":\"key\",\"key\":7,\"counterpart\":1,\"records\":1,\"colour\":7,\"width\":1}",
        "{\"kind\":\"summary\",\"lines\":2,\"all_lines\":true,\"records\":2,\"converted\":true,"
        "\"changed\":1,\"rewritten\":1,\"unpaired\":0,\"status\":0}"}},
      {"an unpaired colour and text lines",
       sjis("hd\r\nch 1 2 字\r\n/\t 1 2 3 4 1 9 0 0 5\r\nN\t 1 2 7 1 0  5\r\n"),
       "",
       3,
       {"{\"kind\":\"key\",\"key\":7,\"counterpart\":1,\"records\":1,\"colour\":7,\"width\":1}",
        "{\"kind\":\"key\",\"key\":9,\"counterpart\":null,\"records\":1,\"colour\":9,"
        "\"width\":null}",
        "{\"kind\":\"summary\",\"lines\":4,\"all_lines\":true,\"records\":2,\"converted\":true,"
        "\"changed\":1,\"rewritten\":1,\"unpaired\":1,\"status\":3}"}},
      {"direction 2 from the option",
       "/\t 1 2 3 4 1 9 0 0 2\r\n",
       "--direction 2",
       0,
       {"{\"kind\":\"key\",\"key\":2,\"counterpart\":3,\"records\":1,\"width\":2,\"colour\":3}",
        "{\"kind\":\"summary\",\"lines\":1,\"all_lines\":true,\"records\":1,\"converted\":true,"
        "\"changed\":1,\"rewritten\":1,\"unpaired\":0,\"status\":0}"}},
      {"a field that is no number, and a record with a field too few",
       "/\t 1 2 3 4 1 x 0 0 5\r\n/\t 1 2 3 1 7 0 0 5\r\n",
       "",
       3,
       {"{\"kind\":\"key\",\"key\":0,\"counterpart\":null,\"records\":1,\"colour\":0,"
        "\"width\":null}",
        "{\"kind\":\"wrong_field_count\",\"records\":1,\"lines\":[2]}",
        "{\"kind\":\"not_a_number\",\"field\":\"colour\",\"records\":1,\"lines\":[1]}",
        "{\"kind\":\"summary\",\"lines\":2,\"all_lines\":true,\"records\":1,\"converted\":true,"
        "\"changed\":0,\"rewritten\":1,\"unpaired\":1,\"status\":3}"}},
      {"no drawing", "", "other.pt", 63, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    // The second line of the settings sets direction 1; the case with --direction 2 shows that the
    // option goes before it.
    dir.write("Penmap.cfg", "mine.def\r\n 1 \r\n\x1a");
    dir.write("mine.def", kPairs);
    dir.write("kuv_temp.pt", c.drawing);
    dir.write("kuv_temp.txt", "h\r\n");
    const auto before = dir.names();
    const CheckRun run = run_check(dir, "--drawing --json " + c.args);
    EXPECT_EQ(run.status, c.status);
    ASSERT_FALSE(run.lines.empty());
    // The comparison stops before the name's value, which differs when args names another drawing.
    EXPECT_TRUE(run.lines[0].starts_with("{\"kind\":\"drawing\",\"version\":1,\"name\":"))
        << run.lines[0];
    if (!c.json.empty()) {
      EXPECT_EQ(std::vector<std::string>(run.lines.begin() + 1, run.lines.end()), c.json);
    }
    // The report in words must end with the same status as the JSON one.
    EXPECT_EQ(run.status, run_check(dir, "--drawing " + c.args).status);
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.read("kuv_temp.pt"), c.drawing);
  }
}

// The text report of --drawing, whole.
TEST(CheckE2e, TheDrawingReportInWords) {
  Folder dir;
  dir.write("Penmap.cfg", "mine.def\r\n 1 \r\n\x1a");
  dir.write("mine.def", kPairs);
  dir.write("kuv_temp.pt", "/\t 1 2 3 4 1 7 0 0 5\r\n/\t 1 2 3 4 1 9 0 0 5\r\n");
  dir.write("kuv_temp.txt", "h\r\n");
  const CheckRun run = run_check(dir, "--drawing");
  EXPECT_EQ(run.status, 3);
  // Colour 7 goes from width 5 to 1, which is the one changed record and the one rewritten line.
  // Colour 9 has no pair, and its line is already in the written form, so it is neither, but it
  // sets status 3.
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{
                "図面: kuv_temp.pt",
                "定義ファイル: mine.def（Penmap.cfg の 1 行目）",
                "変換の向き: 1 JW(色)->Ku(太)（Penmap.cfg の 2 行目）",
                "行: 2（ファイル全体）、レコード: 2",
                "変換で太さが変わるレコード: 1",
                "色ごとのレコード:",
                "  色 7: 1 レコード → 太さ 1",
                "  色 9: 1 レコード → 対応なし: 太さは変わりません",
                "変換はどのレコードも決まった形（印のあとにタブ、欄の間に空白 1 個、"
                "色と太さは整数）で書き直すので、書き換わる行は 1 行です（色も太さも"
                "変わらない行も、形が違えば書き換わります）",
                "対応のない色のレコードが 1 個あり、その太さは変わりません（終了コード 3）",
            }));
}

// The README's example of --drawing on the sample drawing, whole.
TEST(CheckE2e, TheSampleDrawingAsTheReadmeShowsIt) {
  Folder dir;
  // No Penmap.cfg is copied, so the default definition file and direction 1 apply, as the second
  // and third lines of the report say.
  dir.copy_example("kuv_temp.pt");
  dir.copy_example("kuv_temp.txt");
  const CheckRun run = run_check(dir, "--drawing");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(
      run.lines,
      (std::vector<std::string>{
          "図面: kuv_temp.pt",
          "定義ファイル: 標準色太.def（Penmap.cfg がないか空なので、既定のファイル）",
          "変換の向き: 1 JW(色)->Ku(太)（Penmap.cfg に向きがないので 1）",
          "行: 13（ファイル全体）、レコード: 7",
          "変換で太さが変わるレコード: 6",
          "色ごとのレコード:",
          "  色 1: 1 レコード → 太さ 4",
          "  色 2: 1 レコード → 太さ 3",
          "  色 3: 1 レコード → 太さ 2",
          "  色 5: 1 レコード → 太さ 5",
          "  色 6: 1 レコード → 太さ 6",
          "  色 7: 1 レコード → 太さ 1",
          "  色 8: 1 レコード → 対応なし: 太さは変わりません",
          "欄の数がレコードの形と合わないので、そのまま写される行: 1（10 行目）",
          "変換はどのレコードも決まった形（印のあとにタブ、欄の間に空白 1 個、色と太さは整数）"
          "で書き直すので、書き換わる行は 6 行です（色も太さも変わらない行も、形が違えば書き"
          "換わります）",
          "対応のない色のレコードが 1 個あり、その太さは変わりません（終了コード 3）",
      }));
}

// The README's examples, as a newcomer runs them on the files of examples/: what it shows
// under each command is what penmap-check prints.
TEST(CheckE2e, TheReadmesExamplesAreWhatItPrints) {
  std::ifstream readme(PENMAP_SOURCE_DIR "/README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(readme, line);) lines.push_back(line);
  // A README that cannot be opened gives no lines and stops the test here.
  ASSERT_FALSE(lines.empty());
  const struct {
    std::string args, first_line;
  } cases[] = {
      {"partner-b.def", "定義ファイル: partner-b.def（引数で指定）"},
      {"--drawing", "図面: kuv_temp.pt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The block the README shows: the lines indented by four blanks from its first one on.
    const auto first = std::find(lines.begin(), lines.end(), "    " + c.first_line);
    ASSERT_NE(first, lines.end());
    std::vector<std::string> shown;
    // The block ends at the first line without the four blanks, so an empty line inside the
    // README's example would cut it short and fail the comparison.
    for (auto it = first; it != lines.end() && it->starts_with("    "); ++it)
      shown.push_back(it->substr(4));
    Folder dir;
    for (const char* name : {"partner-b.def", "kuv_temp.pt", "kuv_temp.txt"})
      dir.copy_example(name);
    const CheckRun run = run_check(dir, c.args);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.lines, shown);
  }
}

// Drawings in the written form with colours and widths 0 to 9, text lines among them.
std::string generated_drawing(unsigned seed, int records) {
  // The fixed seed gives the same random numbers at each run, so a failure can be repeated from
  // the seed in the trace.
  std::mt19937 random(seed);
  const auto digit = [&] { return std::to_string(random() % 10); };
  std::string out;
  for (int i = 0; i < records; ++i) {
    // Values 4 and 5 both reach the default, so "/" records come up about twice as often as each
    // other kind.
    switch (random() % 6) {
      case 0:
        out += "@\t 1.5 -2.25 3 0 360 1 " + digit() + " 0 0 " + digit();
        break;
      case 1:
        out += "#\t 1 2 3 4 1 " + digit() + " 0 0 0 " + digit() + " 1";
        break;
      case 2:
        out += "N\t 1 2 " + digit() + " 1 0  " + digit();
        break;
      case 3:
        out += sjis("ch 1 2 字");
        break;
      default:
        out += "/\t 10.5 20 30 -40 1 " + digit() + " 0 0 " + digit();
        break;
    }
    out += "\r\n";
  }
  return out;
}

// Splits at the line feed only, so a carriage return stays in its line and a changed line end
// counts as a difference. A final line feed adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) out.push_back(line);
  return out;
}

// The report's count of changed records is the number of lines the real conversion changes.
TEST(CheckE2e, TheDrawingReportAgreesWithTheConversion) {
  // The pairs include awkward ones: 2 stands twice in the first column, "0 0" maps to itself, one
  // width is negative, and several digits have no pair. The report and the conversion must treat
  // each of them alike.
  const std::string definitions = "7 1\r\n3 2\r\n2 3\r\n5 -1\r\n0 0\r\n8 9\r\n2 5\r\n";
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (int direction = 1; direction <= 2; ++direction) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", direction " + std::to_string(direction));
      const std::string drawing = generated_drawing(seed, 400);
      const std::string settings = "mine.def\r\n " + std::to_string(direction) + " \r\n";
      Folder checked;
      checked.write("Penmap.cfg", settings);
      checked.write("mine.def", definitions);
      checked.write("kuv_temp.pt", drawing);
      checked.write("kuv_temp.txt", "header\r\n");
      const CheckRun run = run_check(checked, "--drawing --json");
      ASSERT_FALSE(run.lines.empty());

      // The conversion rewrites the drawing in place, so it gets a folder of its own with the same
      // four files.
      Folder converted;
      converted.write("Penmap.cfg", settings);
      converted.write("mine.def", definitions);
      converted.write("kuv_temp.pt", drawing);
      converted.write("kuv_temp.txt", "header\r\n");
      ASSERT_EQ(run_headless(converted, "click BUTTON1\n").status, 0);
      const std::vector<std::string> before = lines_of(drawing);
      std::vector<std::string> after = lines_of(converted.read("kuv_temp.pt"));
      // The converted drawing may end with a 0x1A byte after the last line feed, which the split
      // returns as an extra line; without removing it the line counts would differ.
      if (!after.empty() && after.back() == "\x1a") after.pop_back();
      ASSERT_EQ(after.size(), before.size());
      int changed = 0;
      // The generated records are already in the written form, so rewriting alone alters nothing,
      // and a line differs only where a colour or width got a new value. With looser spacing this
      // would count the rewritten lines instead.
      for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i] ? 1 : 0;
      // The comma after the number keeps a count of 12 from matching 120.
      EXPECT_NE(run.lines.back().find(",\"changed\":" + std::to_string(changed) + ","),
                std::string::npos)
          << run.lines.back() << " against " << changed;
    }
  }
}

}  // namespace
}  // namespace penmap::e2e
