// Start-up, form start, choosing a definition file and the overview, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "messages/version.h"
#include "tests/e2e_support.h"

namespace penmap::e2e {
namespace {

// Builds the screen event of a cleared output window, 14 empty rows. A comma goes before each row
// but the first, since the tests compare the event as one whole string.
std::string empty_screen() {
  std::string rows;
  for (int i = 0; i < 14; ++i) rows += i ? ",\"\"" : "\"\"";
  return "{\"event\":\"screen\",\"rows\":[" + rows + "]}";
}

// The scenario does nothing but close the form, so both files found afterwards come from the start
// itself.
TEST(Startup, FirstStartInAnEmptyFolder) {
  Folder dir;
  const auto run = run_headless(dir, "close\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"Penmap.cfg", kDefName}));
  const std::string def = dir.read(kDefName);
  // The sizes here and below are plain numbers, so a wrong length shows even if
  // default_definition() or settings() were to change along with the program.
  EXPECT_EQ(def.size(), 720u);
  EXPECT_EQ(def, default_definition());
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(sjis(kDefName), " 1 "));
  EXPECT_EQ(dir.read("Penmap.cfg").size(), 20u);

  // Has to stop the test when it fails: front() and back() below must not be called on an empty
  // transcript.
  ASSERT_GE(run.transcript.size(), 3u);
  EXPECT_EQ(run.transcript.front().rfind("{\"event\":\"form\"", 0), 0u);
  EXPECT_EQ(run.transcript.back(), "{\"event\":\"end\",\"code\":0}");
  EXPECT_EQ(run.last_screen(), empty_screen());
  EXPECT_EQ(run.events("text"), std::vector<std::string>{label_event(kDefName)});
  EXPECT_EQ(run.events("check"),
            (std::vector<std::string>{"{\"event\":\"check\",\"control\":\"RADIO1\",\"state\":1}"}));
}

TEST(Startup, MalformedScenarioIsRefusedBeforeAnythingRuns) {
  Folder dir;
  const auto run = run_headless(dir, "select RADIO1\n\n# fine\nklick BUTTON1\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "penmap-headless: -: line 4: unknown action \"klick BUTTON1\"\n");
  EXPECT_TRUE(run.transcript.empty());
  EXPECT_TRUE(dir.names().empty());
}

// A choose or cancel with no dialog open is known only when the run reaches it: the run ends
// there, with what the lines before did (the start's files, a choice stored) and nothing
// after: the drawing is not converted.
TEST(Startup, AChooseOrCancelWithNoDialogOpenEndsTheRunAtItsLine) {
  const struct Case {
    const char* scenario;
    const char* err;
    bool chosen;  // the lines before chose x.def with RADIO2
  } cases[] = {
      {"choose x.def\nclick BUTTON1\n",
       "penmap-headless: -: line 1: choose with no dialog open: \"choose x.def\"\n", false},
      {"select RADIO2\nclick BUTTON2\nchoose x.def\ncancel\nclick BUTTON1\n",
       "penmap-headless: -: line 4: cancel with no dialog open: \"cancel\"\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    Folder dir;
    dir.copy_example("kuv_temp.pt");
    dir.copy_example("kuv_temp.txt");
    dir.write("x.def", "9 1\r\n");
    // Both exchange files are read before the run, so that the checks below compare with the bytes
    // the run was given.
    const std::string drawing = dir.read("kuv_temp.pt");
    const std::string header = dir.read("kuv_temp.txt");
    const auto run = run_headless(dir, c.scenario);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    ASSERT_FALSE(run.transcript.empty());
    EXPECT_EQ(run.transcript.back(), "{\"event\":\"end\",\"code\":2}");
    // Both scenarios click BUTTON1 right after the failing line, so an action event naming BUTTON1
    // would mean that the run had gone on.
    EXPECT_EQ(run.events("action").back().find("BUTTON1"), std::string::npos);
    // The default definition file is there in both cases: the start writes it before the
    // scenario's first line is reached.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt",
                                                     "x.def", kDefName}));
    EXPECT_EQ(dir.read("kuv_temp.pt"), drawing);
    EXPECT_EQ(dir.read("kuv_temp.txt"), header);
    // The scenario names x.def alone, but the settings hold its full path.
    EXPECT_EQ(dir.read("Penmap.cfg"),
              c.chosen ? settings(dir.full("x.def"), " 2 ") : settings(sjis(kDefName), " 1 "));
  }
}

// --version and --help are told before anything runs: the scenario on standard input is not
// read and no file is written. The help's English half is plain ASCII in any code page.
TEST(Startup, VersionAndHelpTouchNoFile) {
  // Built from the program's own version constant, so a new version needs no change here.
  const std::string version = "penmap-headless " + std::string(messages::kVersion);
  struct Case {
    std::string arg, line;
  } cases[] = {
      {"--version", version},
      {"--help", "  penmap-headless [SCENARIO]"},
      {"-h", "  penmap-headless --version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    Folder dir;
    // The click is a bait: if the scenario were run, the start alone would leave its two files in
    // the folder.
    const auto run = run_headless(dir, "click BUTTON1\n", {c.arg});
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole line has to match, not a part of it; a carriage return at its end is allowed.
    EXPECT_NE(std::find_if(run.transcript.begin(), run.transcript.end(),
                           [&](const std::string& l) { return l == c.line || l == c.line + "\r"; }),
              run.transcript.end());
    if (c.arg == "--version") {
      EXPECT_EQ(run.transcript.size(), 1u);
    }
    EXPECT_TRUE(dir.names().empty());
  }
}

// An empty scenario still opens the form and ends with 0. The event is compared as one string, so
// the order of the controls, the order of their keys and the 44 blanks in the caption all count.
TEST(Startup, TheFormDescription) {
  Folder dir;
  const auto run = run_headless(dir, "");
  ASSERT_FALSE(run.transcript.empty());
  EXPECT_EQ(run.transcript.front(),
            "{\"event\":\"form\",\"name\":\"MAINFORM\",\"caption\":\"Ku-JW(etc)線太-線色変換" +
                std::string(44, ' ') +
                "2004/06\",\"left\":487,\"top\":300,\"width\":562,\"height\":387,\"controls\":["
                "{\"name\":\"RADIO1\",\"kind\":\"option\",\"text\":\"JW(色)->Ku(太)\",\"left\":33,"
                "\"top\":11,\"width\":143,\"height\":22},"
                "{\"name\":\"RADIO2\",\"kind\":\"option\",\"text\":\"Ku(太)->JW(色)\",\"left\":198,"
                "\"top\":11,\"width\":143,\"height\":22},"
                "{\"name\":\"BUTTON1\",\"kind\":\"button\",\"text\":\"変換\",\"left\":341,"
                "\"top\":11,\"width\":99,\"height\":55},"
                "{\"name\":\"BUTTON2\",\"kind\":\"button\",\"text\":\"設定ファイル(*.def)変更\","
                "\"left\":11,\"top\":44,\"width\":297,\"height\":22},"
                "{\"name\":\"TEXT1\",\"kind\":\"label\",\"text\":\"TEXT1\",\"left\":11,"
                "\"top\":77,\"width\":528,\"height\":22},"
                "{\"name\":\"BUTTON3\",\"kind\":\"button\",\"text\":\"設定確認\",\"left\":451,"
                "\"top\":11,\"width\":88,\"height\":55}]}");
  EXPECT_EQ(run.status, 0);
}

// What the settings file holds decides the label and the option button at start.
TEST(Startup, RememberedSettings) {
  // " 2 " and "2.5" both select RADIO2, while " 3 " and "abc" select RADIO1, and none of these
  // modes makes the start rewrite the file. A settings file without a name gets the default name
  // and mode; one with a name but no mode keeps its line and gains only the closing 0x1A.
  struct Case {
    std::string name;
    std::string cfg;
    std::string label;  // TEXT1 after start
    std::string radio;  // the option button selected
    // Empty means that the start leaves the file byte for byte as cfg gave it.
    std::string cfg_after;
    bool unreadable = false;  // then TEXT1 also tells that label could not be read
  } cases[] = {
      {"mode 2", settings(sjis(kDefName), " 2 "), kDefName, "RADIO2", ""},
      {"mode 2.5", settings(sjis(kDefName), "2.5"), kDefName, "RADIO2", ""},
      {"mode 3", settings(sjis(kDefName), " 3 "), kDefName, "RADIO1", ""},
      {"mode text", settings(sjis(kDefName), "abc"), kDefName, "RADIO1", ""},
      {"zero bytes", "", kDefName, "RADIO1", settings(sjis(kDefName), " 1 ")},
      {"only 0x1A", "\x1a", kDefName, "RADIO1", settings(sjis(kDefName), " 1 ")},
      {"deleted definition file", settings("gone.def", " 2 "), "gone.def", "RADIO2", "", true},
      {"one line, no mode", "my.def\r\n", "my.def", "RADIO1", "my.def\r\n\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    // Written in every case, though only the last one names it. gone.def is never written, which
    // is what makes it the deleted file.
    dir.write("my.def", "1 2\r\n");
    dir.write("Penmap.cfg", c.cfg);
    const auto run = run_headless(dir, "close\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Order matters: the label first shows the remembered name, and only then that the file could
    // not be read.
    std::vector<std::string> texts{label_event(c.label)};
    if (c.unreadable) texts.push_back(unreadable_label_event(c.label));
    EXPECT_EQ(run.events("text"), texts);
    EXPECT_EQ(run.events("check"), (std::vector<std::string>{"{\"event\":\"check\",\"control\":\"" +
                                                             c.radio + "\",\"state\":1}"}));
    EXPECT_EQ(dir.read("Penmap.cfg"), c.cfg_after.empty() ? c.cfg : c.cfg_after);
  }
}

// "1 1" is a well-formed pair, so the file is replaced because it differs from the default, not
// because it cannot be read. A start that is closed at once is enough.
TEST(Startup, EditedDefaultFileIsRewritten) {
  Folder dir;
  dir.write(kDefName, "1 1\r\n");
  run_headless(dir, "close\n");
  EXPECT_EQ(dir.read(kDefName), default_definition());
}

// RADIO2 is selected before the file is chosen, so the choice is stored together with mode 2.
TEST(ChooseDefinition, WithRadio2StoresFullPathAndMode) {
  Folder dir;
  dir.write("mine.def", "10 20\r\n30 40 ! comment\r\n");
  const auto run =
      run_headless(dir, "select RADIO2\nclick BUTTON2\nchoose mine.def\nclick BUTTON3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string full = dir.full("mine.def");
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(full, " 2 "));
  const auto dialogs = run.events("dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0],
            "{\"event\":\"dialog\",\"title\":\"色－太さ変換定義ファイル指定\",\"filter\":"
            "\"定義ファイル(*.def)\",\"pattern\":\"*.def\",\"name\":\"*.def\",\"answer\":\"" +
                json_text(full) + "\",\"refused\":[]}");
  const auto texts = run.events("text");
  // The first text is the default name shown at the start, the second the chosen path.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], label_event(full));
  const auto messages = run.events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "{\"event\":\"message\",\"caption\":\"有効な設定一覧\",\"text\":\"御確認ください\","
            "\"icon\":\"exclamation\",\"buttons\":\"ok\"}");
}

// nowhere.def does not exist, so the dialog refuses it and stays open, and the cancel still has a
// dialog to answer. One dialog event therefore holds both the refused path and the cancel. The
// settings keep mode 1: selecting RADIO2 alone stores nothing.
TEST(ChooseDefinition, CancelChangesNothing) {
  Folder dir;
  const std::string cfg = settings(sjis(kDefName), " 1 ");
  const auto run = run_headless(dir, "select RADIO2\nclick BUTTON2\nchoose nowhere.def\ncancel\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
  EXPECT_EQ(run.events("text").size(), 1u);
  const auto dialogs = run.events("dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].find("\"answer\":\"cancel\",\"refused\":[\"" +
                            json_text(dir.full("nowhere.def")) + "\"]"),
            std::string::npos)
      << dialogs[0];
}

// None of the three lines is a pair: a comment, two numbers joined by a comma, and three numbers.
// The choice is stored all the same, with mode 1 since no option button was selected, and this is
// why the second run in the same folder fails too.
TEST(ChooseDefinition, FileWithoutPairsIsRememberedThenEnds) {
  Folder dir;
  dir.write("bad.def", "! nothing here\r\n8,2\r\n8 2 9\r\n");
  const auto run = run_headless(dir, "click BUTTON2\nchoose bad.def\nclick BUTTON3\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(dir.full("bad.def"), " 1 "));
  const auto messages = run.events("message");
  // The one message is the complaint about the file; the overview's own message box never appears.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "{\"event\":\"message\",\"caption\":\"設定ファイルが変なのよ(-_-)\",\"text\":"
            "\"エディターで編集してね(^_^)\",\"icon\":\"exclamation\",\"buttons\":\"ok\"}");
  EXPECT_EQ(run.transcript.back(), "{\"event\":\"end\",\"code\":1}");
  // The next start meets the same file and ends the same way.
  const auto again = run_headless(dir, "close\n");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.events("message").size(), 1u);
}

TEST(Overview, ListsTheDefaultPairs) {
  Folder dir;
  const auto run = run_headless(dir, "click BUTTON3\n");
  const auto screens = run.events("screen");
  ASSERT_GE(screens.size(), 1u);
  std::string rows =
      "\"JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)\","
      "\"    7 --  1           3 --  2           2 --  3           1 --  4\","
      "\"    5 --  5           6 --  6\"";
  // The header and the six pairs, four to a row, fill three rows; the other 11 of the 14 are
  // empty.
  for (int i = 3; i < 14; ++i) rows += ",\"\"";
  EXPECT_EQ(screens[0], "{\"event\":\"screen\",\"rows\":[" + rows + "]}");
}

// Wraps the expected rows in a screen event, filled up with empty rows to 14. The texts go in
// without JSON escapes, so they must hold no quote or backslash.
std::string screen_of(std::vector<std::string> rows) {
  rows.resize(14);
  std::string out = "{\"event\":\"screen\",\"rows\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? ",\"" : "\"") + rows[i] + "\"";
  return out + "]}";
}

TEST(Overview, RowsForChosenTables) {
  const std::string header = "JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)    JW(色)--Ku(太)";
  std::string pairs49, row;
  std::vector<std::string> rows49;
  // Builds the rows expected for 49 pairs: 12 full rows of four and a 13th holding only pair 49.
  // With the header that makes 14 printed lines; the line end after the last scrolls the window by
  // one, so the header is gone and the bottom row is empty. rows49 thus has no header, and
  // screen_of() adds the empty row.
  for (int i = 1; i <= 49; ++i) {
    pairs49 += std::to_string(i) + " " + std::to_string(i) + "\r\n";
    char item[32];
    std::snprintf(item, sizeof item, "  %3d --%3d ", i, i);
    // Six blanks stand between items. An item is 12 characters long, so the columns repeat every
    // 18.
    row += (i % 4 == 1 ? "" : "      ") + std::string(item);
    if (i % 4 == 0 || i == 49) {
      // Cuts the blank that ends the last item of the row.
      rows49.push_back(row.substr(0, row.size() - 1));
      row.clear();
    }
  }
  // In the wide case 1000 does not fit its three columns and is printed whole after a % sign,
  // while -5 fits and is only padded.
  struct Case {
    std::string name, def;
    std::vector<std::string> rows;
  } cases[] = {
      {"one pair", "7 1\r\n", {header, "    7 --  1"}},
      {"five pairs",
       "1 1\r\n2 2\r\n3 3\r\n4 4\r\n5 5\r\n",
       {header, "    1 --  1           2 --  2           3 --  3           4 --  4",
        "    5 --  5"}},
      {"wide and negative", "-5 1000\r\n1 2\r\n", {header, "   -5 --%1000           1 --  2"}},
      {"a UTF-8 byte-order mark before the first pair",
       "\xEF\xBB\xBF"
       "7 1\r\n",
       {header, "    7 --  1"}},
      {"49 pairs scroll the header out", pairs49, rows49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("t.def", c.def);
    const auto run = run_headless(dir, "click BUTTON2\nchoose t.def\nclick BUTTON3\n");
    const auto screens = run.events("screen");
    // Stops the test before size() - 2 below could wrap round. The overview is the last screen
    // event but one.
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[screens.size() - 2], screen_of(c.rows));
  }
}

// A definition file chosen after the overview clears the overview from the output window:
// the list no longer tells the pairs in effect.
TEST(Overview, ChoosingAnotherFileClearsIt) {
  Folder dir;
  dir.write("t.def", "7 1\r\n");
  // The overview has to be shown first: without that click the window would be empty anyway and
  // the check would prove nothing.
  const auto run = run_headless(dir, "click BUTTON3\nclick BUTTON2\nchoose t.def\nclose\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.last_screen(), empty_screen());
}

// Shown again, the overview is the same list: the window is cleared before it is printed.
TEST(Overview, ShownAgainIsTheSameList) {
  // The default list takes only three of the 14 rows, so a second list printed below the first
  // would be visible and make the two events differ.
  Folder dir;
  const auto run = run_headless(dir, "click BUTTON3\nclick BUTTON3\n");
  const auto screens = run.events("screen");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[1], screens[0]);
}

// The scenario may be a file named as the argument, as well as standard input.
TEST(Startup, TheScenarioFromAFile) {
  // Standard input is empty here, so the one message, from the click on BUTTON3, shows that the
  // line in the file was run.
  Folder dir;
  dir.write("scenario.txt", "click BUTTON3\n");
  const auto run = run_headless(dir, "", {"scenario.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.events("message").size(), 1u);
}

}  // namespace
}  // namespace penmap::e2e
