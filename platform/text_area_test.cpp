/*
 * Drives a text area through prints, line ends, window changes and clears, then reads its rows
 * back to check what a painter would see. Scrolling only turns a ring of stored lines and leaves
 * old text to be blanked on the next read, so several tests scroll or clear over longer text and
 * look for leftovers. The last test compares two painters' records of the same area, which depend
 * on both the version counter and the row text.
 */
#include "platform/text_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/platform_tests.h"

namespace penmap::platform {
namespace {

// The trimmed rows of the window.
std::vector<std::string> window(const TextArea& area) {
  std::vector<std::string> rows;
  for (int r = area.window_first(); r < area.window_first() + area.window_rows(); ++r) {
    rows.push_back(area.trimmed_row(r));
  }
  return rows;
}

TEST(TextArea, ScrollsTheWindowOnALineEndInItsLastRow) {
  struct Case {
    int lines;
    int first_shown;  // the line on the window's first row; the rest follow in order
  } cases[] = {{1, 1}, {13, 1}, {14, 2}, {15, 3}, {1000, 988}};
  // Each line is ended after it is printed, so the cursor's row stays empty and at most 13 of the
  // 14 window rows hold text: after 1000 lines the first one shown is 1000 - 13 + 1 = 988.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TextArea area(80, 20);
    area.set_window(6, 14);
    area.clear();
    for (int i = 1; i <= c.lines; ++i) {
      area.print("line " + std::to_string(i));
      area.end_line();
    }
    std::vector<std::string> expected;
    for (int i = c.first_shown; i <= c.lines && expected.size() < 13; ++i) {
      expected.push_back("line " + std::to_string(i));
    }
    expected.resize(14);  // the cursor's row (and any below it) is empty
    EXPECT_EQ(window(area), expected);
  }
}

TEST(TextArea, RowsOutsideTheWindowDoNotScroll) {
  TextArea area(80, 20);
  area.print("top");
  // Moves the cursor from row 0 to row 6. The first 13 line ends below bring it to row 19, and the
  // other 17 scroll, more than one full turn of the 14-row ring.
  area.set_window(6, 14);
  for (int i = 0; i < 30; ++i) {
    area.print("x");
    area.end_line();
  }
  EXPECT_EQ(area.trimmed_row(0), "top");
  EXPECT_EQ(area.trimmed_row(5), "");
  EXPECT_EQ(area.row(0).size(), 80u);
}

TEST(TextArea, ClearBlanksEverythingAndStartsAtTheWindow) {
  TextArea area(80, 20);
  area.print("top");
  area.set_window(6, 14);
  area.print(std::string(80, 'z'));
  area.end_line();
  area.print("second");
  area.clear();
  for (int r = 0; r < 20; ++r) EXPECT_EQ(area.row(r), std::string(80, ' '));
  area.print("again");
  EXPECT_EQ(area.trimmed_row(6), "again");
}

TEST(TextArea, PrintClipsAtTheLastColumn) {
  const std::string a79(79, 'a'), a78(78, 'a');
  const std::string kanji(messages::kKan);
  struct Case {
    const char* name;
    std::vector<std::string> prints;  // printed in turn without a line end
    std::string row;                  // the row, trimmed
  } cases[] = {
      {"pieces join", {"ab", "", "cd"}, "abcd"},
      {"81 bytes", {std::string(81, 'b')}, std::string(80, 'b')},
      {"nothing after a clipped print", {std::string(80, 'b'), "c"}, std::string(80, 'b')},
      {"double-byte fits in the last two", {a78, kanji}, a78 + kanji},
      {"double-byte on the last column", {a79, kanji}, a79},
      {"and nothing after it", {a79, kanji, "c"}, a79},
      {"single byte on the last column", {a79, "cd"}, a79 + "c"},
      {"trail bytes are not leads",
       {std::string(76, 'a') + std::string(messages::kFullWidthEquals) + "b"},
       std::string(76, 'a') + std::string(messages::kFullWidthEquals)},
      {"half-width katakana is single",
       {a79 + std::string(messages::kHalfWidthA)},
       a79 + std::string(messages::kHalfWidthA)},
  };
  // With 79 columns filled, a two-byte character would need column 81, so the last column stays
  // blank and the cursor still moves past the end. That is why a later "c" is dropped although one
  // column looks free.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextArea area(80, 20);
    for (const std::string& p : c.prints) area.print(p);
    EXPECT_EQ(area.trimmed_row(0), c.row);
    EXPECT_EQ(area.row(0).size(), 80u);
  }
}

TEST(TextArea, ALongLineAfterAShortOneLeavesNoRest) {
  TextArea area(10, 2);
  area.print("0123456789");
  area.end_line();
  area.print("ab");
  area.end_line();  // scrolls: the long line's row comes back blank
  EXPECT_EQ(area.trimmed_row(0), "ab");
  // The stored line that held the ten digits now shows as row 1, and this read is what blanks it.
  EXPECT_EQ(area.trimmed_row(1), "");
  area.print("c");
  EXPECT_EQ(area.row(1), "c         ");
}

TEST(ShownRows, TellsTheRowsThatChangedSinceTheyWereLastShown) {
  TextArea area(10, 4);
  ShownRows nothing_shown;
  // A default record holds empty strings, which differ even from rows of ten blanks.
  EXPECT_EQ(nothing_shown.take_changes(area), (std::vector<int>{0, 1, 2, 3}));
  ShownRows shown(area);
  EXPECT_TRUE(shown.take_changes(area).empty());
  area.set_window(1, 2);
  area.print("a");
  area.end_line();
  area.print("b");
  EXPECT_EQ(shown.take_changes(area), (std::vector<int>{1, 2}));
  EXPECT_TRUE(shown.take_changes(area).empty());
  area.end_line();  // the window scrolls: both its rows change
  area.print("c");
  EXPECT_EQ(shown.take_changes(area), (std::vector<int>{1, 2}));
  area.clear();
  area.print("b");  // row 1 as it was, row 2 blank again
  // The version has moved, but rows are compared by text: "b", "c" became "b", blank.
  EXPECT_EQ(shown.take_changes(area), (std::vector<int>{2}));
}

}  // namespace
}  // namespace penmap::platform
