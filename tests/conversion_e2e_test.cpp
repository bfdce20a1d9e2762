// The conversion run, end to end: the exchange files byte for byte, the printed lines, the
// settings file and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/e2e_support.h"

namespace penmap::e2e {
namespace {

// Runs the conversion program on exchange files in a fresh folder, driven by a short scenario of
// selects and clicks, and compares the files, the settings, the shown window and the exit status
// with exact expectations. A run converts the drawing kuv_temp.pt first, then writes the header
// kuv_temp.txt, and stores the settings only when both succeeded. The failure tests rest on that
// order: an error in the header comes after the drawing has been converted, while an error in the
// drawing leaves both files as they were.
TEST(ConversionRun, SampleDrawingColourToWidth) {
  Folder dir;
  dir.copy_example("kuv_temp.pt");
  dir.copy_example("kuv_temp.txt");
  const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // Records get one tab after their sign and single spaces between fields, whatever stood there:
  // "/  10.5   20.5\t30.5" becomes "/\t 10.5 20.5 30.5", and its width 9 becomes 2 for colour 3.
  // Lines that are not full records pass unchanged, such as the one with five fields and the one
  // that starts with a space.
  EXPECT_EQ(dir.read("kuv_temp.pt"), lines_crlf({
                                         "/\t 0.000 0.000 100.000 0.000 1 7 0 0 1",
                                         "/\t 10.5 20.5 30.5 40.5 1 3 0 0 2",
                                         "@\t 50.000 50.000 25.000 0 360 1 2 0 0 3",
                                         "#\t 0.000 0.000 10.000 10.000 1 5 0 0 0 5 1",
                                         "N\t 12.000 34.000 1 1 0  4",
                                         "<L\t 5.000 5.000 6 1 0  6",
                                         sjis("ch 10.000 20.000 寸法線"),
                                         sjis("ch 30.000 20.000 平面図（１階）"),
                                         "<A 1 2 3",
                                         "/\t 1 2 3 4 5",
                                         " /\t 0 0 1 1 1 7 0 0 9",
                                         "",
                                         "/\t 0.000 0.000 0.000 50.000 1 8 0 0 9",
                                     }) + "\x1a");
  // Only the first line is replaced, by "hd"; the others stay, and 0x1A is added at the end.
  EXPECT_EQ(dir.read("kuv_temp.txt"),
            lines_crlf({"hd", sjis("図面: サンプル"), "scale 1/100"}) + "\x1a");
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(sjis(kDefName), " 1 "));
  // The test wrote only the two exchange files; the settings and the default definition file come
  // from the run itself.
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  // Every line was printed as read; the window shows the 13 lines above an empty row.
  EXPECT_EQ(run.last_screen(),
            "{\"event\":\"screen\",\"rows\":["
            "\"/\\t 0.000 0.000 100.000 0.000 1 7 0 0 9\","
            "\"/  10.5   20.5\\t30.5 40.5 1 3 0 0 9\","
            "\"@\\t 50.000 50.000 25.000 0 360 1 2 0 0 9\","
            "\"#\\t 0.000 0.000 10.000 10.000 1 5 0 0 0 9 1\","
            "\"N\\t 12.000 34.000 1 1 0  9\","
            "\"<L\\t 5.000 5.000 6 1 0  9\","
            "\"ch 10.000 20.000 寸法線\","
            "\"ch 30.000 20.000 平面図（１階）\","
            "\"<A 1 2 3\","
            "\"/\\t 1 2 3 4 5\","
            "\" /\\t 0 0 1 1 1 7 0 0 9\","
            "\"\","
            "\"/\\t 0.000 0.000 0.000 50.000 1 8 0 0 9\","
            "\"\"]}");
  EXPECT_EQ(run.transcript.back(), "{\"event\":\"end\",\"code\":0}");
}

TEST(ConversionRun, Radio2OverridesTheRememberedDirection) {
  Folder dir;
  dir.write("Penmap.cfg", settings(sjis(kDefName), " 1 "));
  // In direction 2 the width picks the colour: width 1 turns colour 0 into 7, and width 6 turns 9
  // into 6. The letters show that fields not needed for this are carried over without being read
  // as numbers.
  dir.write("kuv_temp.pt", lines_crlf({"/ 1 2 3 4 5 0 6 7 1", "N a b 9 c d 6"}));
  dir.write("kuv_temp.txt", "h\r\n");
  const auto run = run_headless(dir, "select RADIO2\nclick BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("kuv_temp.pt"),
            lines_crlf({"/\t 1 2 3 4 5 7 6 7 1", "N\t a b 6 c d  6"}) + "\x1a");
  // The button selected in the scenario wins over the 1 stored before, and the new direction is
  // remembered.
  EXPECT_EQ(dir.read("Penmap.cfg"), settings(sjis(kDefName), " 2 "));
  // A second start finds this run's settings.
  const auto next = run_headless(dir, "close\n");
  EXPECT_EQ(next.events("check"),
            (std::vector<std::string>{"{\"event\":\"check\",\"control\":\"RADIO2\",\"state\":1}"}));
}

TEST(ConversionRun, HeaderFiles) {
  // The first line becomes "hd" with or without a line end of its own, and an 0x1A already in the
  // file is not doubled.
  struct Case {
    std::string name, header, written;
  } cases[] = {
      {"one line", "old\r\n", lines_crlf({"hd"}) + "\x1a"},
      {"one line without line end", "old", lines_crlf({"hd"}) + "\x1a"},
      {"five lines", lines_crlf({"1", "2", sjis("三"), "4", "5"}),
       lines_crlf({"hd", "2", sjis("三"), "4", "5"}) + "\x1a"},
      {"ended by 0x1A", lines_crlf({"1", "2"}) + "\x1a", lines_crlf({"hd", "2"}) + "\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("kuv_temp.pt", "");
    dir.write("kuv_temp.txt", c.header);
    const auto run = run_headless(dir, "click BUTTON1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("kuv_temp.txt"), c.written);
    EXPECT_EQ(dir.read("kuv_temp.pt"), "\x1a");  // an empty drawing is no failure
  }
}

// A definition file an editor saved as UTF-8 with a byte-order mark: the mark is no part of
// the first number, at the start, in the overview and in the conversion.
TEST(ConversionRun, ADefinitionFileWithAByteOrderMark) {
  Folder dir;
  dir.write("bom.def",
            "\xEF\xBB\xBF"
            "7 1\r\n3 2\r\n");
  dir.write("Penmap.cfg", settings("bom.def", " 1 "));
  dir.write("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  dir.write("kuv_temp.txt", "h\r\n");
  const auto run = run_headless(dir, "click BUTTON3\nclick BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto screens = run.events("screen");
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens[0].find("\"    7 --  1           3 --  2\""), std::string::npos) << screens[0];
  EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 1\r\n\x1a");
  EXPECT_EQ(dir.read("Penmap.cfg"), settings("bom.def", " 1 "));
}

// A run cut short leaves each exchange file whole under its name, as it was or converted,
// and no file of its own; the settings are stored once the drawing is about to change.
TEST(ConversionRun, FailuresLeaveTheFilesWhole) {
  const std::string drawing = lines_crlf({"/ 1 2 3 4 5 7 6 7 9", "text", "/ 1 2 3 4 5 7 6 7 9"});
  std::string many = "/";
  for (int i = 0; i < 101; ++i) many += " 1";
  const std::string cfg = settings(sjis(kDefName), " 2 ");
  struct Case {
    std::string name;
    std::optional<std::string> pt, txt;  // nullopt: missing
    int status;
    std::optional<std::string> pt_after, txt_after;
    bool settings_stored;
  } cases[] = {
      {"drawing missing", std::nullopt, "h\r\n", 63, std::nullopt, "h\r\n", false},
      {"colour above 32767", drawing + "/ 1 2 3 4 5 32768 6 7 9\r\n", "h\r\n", 6,
       drawing + "/ 1 2 3 4 5 32768 6 7 9\r\n", "h\r\n", false},
      {"101 fields", drawing + many + "\r\n", "h\r\n", 9, drawing + many + "\r\n", "h\r\n", false},
      {"line over 32767 bytes", drawing + std::string(32768, 'x') + "\r\n", "h\r\n", 15,
       drawing + std::string(32768, 'x') + "\r\n", "h\r\n", false},
      {"header missing", drawing, std::nullopt, 63,
       lines_crlf({"/\t 1 2 3 4 5 7 6 7 1", "text", "/\t 1 2 3 4 5 7 6 7 1"}) + "\x1a",
       std::nullopt, true},
      {"header empty", drawing, "", 54,
       lines_crlf({"/\t 1 2 3 4 5 7 6 7 1", "text", "/\t 1 2 3 4 5 7 6 7 1"}) + "\x1a", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("Penmap.cfg", cfg);
    if (c.pt) dir.write("kuv_temp.pt", *c.pt);
    if (c.txt) dir.write("kuv_temp.txt", *c.txt);
    const auto run = run_headless(dir, "select RADIO1\nclick BUTTON1\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    const auto errors = run.events("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"number\":" + std::to_string(c.status)), std::string::npos)
        << errors[0];
    EXPECT_EQ(dir.read("kuv_temp.pt"), c.pt_after ? *c.pt_after : "<missing>");
    EXPECT_EQ(dir.read("kuv_temp.txt"), c.txt_after ? *c.txt_after : "<missing>");
    std::vector<std::string> names{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName};
    if (!c.pt) std::erase(names, "kuv_temp.pt");
    if (!c.txt) std::erase(names, "kuv_temp.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names);
    EXPECT_EQ(dir.read("Penmap.cfg"), c.settings_stored ? settings(sjis(kDefName), " 1 ") : cfg);
    EXPECT_EQ(run.transcript.back(),
              "{\"event\":\"end\",\"code\":" + std::to_string(c.status) + "}");
  }
}

TEST(ConversionRun, AnErrorFarIntoALongDrawingIsReportedAtItsLine) {
  // Line i is a record with i as its first coordinate, so the window tells which lines
  // were printed; the faulty line stands early, at the end of the first thousands of
  // lines and far in.
  const auto record = [](int i) { return "/ " + std::to_string(i) + " 2 3 4 5 7 6 7 9"; };
  // at counts from 0, so 8191 is the 8192nd line and 1 the second. A line that is too long fails
  // while it is read and is not printed; one with a colour out of range was read and printed
  // before it failed.
  struct Case {
    std::string name;
    int at;
    std::string faulty;
    int status;
    bool printed;  // the faulty line itself was printed (it was read)
  } cases[] = {
      {"colour above 32767", 20000, "/ 1 2 3 4 5 32768 6 7 9", 6, true},
      {"colour above 32767, end of the first lines read", 8191, "/ 1 2 3 4 5 32768 6 7 9", 6, true},
      {"line over 32767 bytes", 9000, std::string(32768, 'x'), 15, false},
      {"line over 32767 bytes, second line", 1, std::string(32768, 'x'), 15, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drawing;
    // Good records also follow the faulty line, so the file has to stay whole on both sides of it.
    for (int i = 0; i < 30000; ++i) drawing += (i == c.at ? c.faulty : record(i)) + "\r\n";
    Folder dir;
    dir.write("kuv_temp.pt", drawing);
    dir.write("kuv_temp.txt", "h\r\n");
    const auto run = run_headless(dir, "click BUTTON1\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    // Thousands of good records before the faulty line may already have been converted, yet none
    // of that may reach the drawing.
    EXPECT_EQ(dir.read("kuv_temp.pt"), drawing);
    EXPECT_FALSE(dir.exists("kuv_temp.pt1"));
    // The window: the last lines printed, then the empty row the next line would go to.
    const int last = c.printed ? c.at : c.at - 1;
    std::string rows;
    for (int i = std::max(0, last - 12); i <= last; ++i) {
      rows += "\"" + (i == c.at ? c.faulty : record(i)) + "\",";
    }
    for (int i = last - 12; i < 0; ++i) rows += "\"\",";
    EXPECT_EQ(run.last_screen(), "{\"event\":\"screen\",\"rows\":[" + rows + "\"\"]}");
    EXPECT_EQ(run.transcript.back(),
              "{\"event\":\"end\",\"code\":" + std::to_string(c.status) + "}");
  }
}

// A window closed while the conversion runs ends it at its next statement with the files as
// they were and a status of its own, so that a batch file tells it from a finished run; one
// closed before 変換 ends with 0.
TEST(ConversionRun, WindowClosedDuringTheConversionIsNoSuccess) {
  std::string drawing;
  for (int i = 0; i < 5000; ++i) drawing += "/ 1 2 3 4 5 7 6 7 9\r\n";
  struct Case {
    const char* scenario;
    int status;
  } cases[] = {
      {"close\nclick BUTTON1\n", 0},
      {"click BUTTON1\nclose\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    Folder dir;
    dir.write("kuv_temp.pt", drawing);
    dir.write("kuv_temp.txt", "h\r\n");
    const auto run = run_headless(dir, c.scenario);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.transcript.back(),
              "{\"event\":\"end\",\"code\":" + std::to_string(c.status) + "}");
    EXPECT_EQ(run.events("error").size(), 0u);
    EXPECT_EQ(dir.read("kuv_temp.pt"), drawing);
    EXPECT_EQ(dir.read("kuv_temp.txt"), "h\r\n");
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName}));
  }
}

}  // namespace
}  // namespace penmap::e2e
