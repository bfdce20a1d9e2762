/*
 * Runs parse_scenario on whole texts and compares the actions, their line numbers and the exact
 * error messages. Tables of cases run under SCOPED_TRACE, so a failure names the case it came
 * from.
 */
#include "platform/headless/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace penmap::platform {
namespace {

using Kind = ScenarioAction::Kind;

TEST(Scenario, ParsesActions) {
  const auto actions = parse_scenario(
      "# a comment\n"
      "\n"
      "  select RADIO2  \r\n"
      "click\tBUTTON1\n"
      "   \t\n"
      "choose  my folder/標準色太.def \n"
      "cancel\r\n"
      "  # indented comment\n"
      "close");
  // The argument loses the blanks between verb and path, while the line keeps them, as the two
  // spaces after "choose" show.
  struct Expected {
    Kind kind;
    std::string argument, line;
    int line_number;
  } expected[] = {
      {Kind::kSelect, "RADIO2", "select RADIO2", 3},
      {Kind::kClick, "BUTTON1", "click\tBUTTON1", 4},
      {Kind::kChoose, "my folder/標準色太.def", "choose  my folder/標準色太.def", 6},
      {Kind::kCancel, "", "cancel", 7},
      {Kind::kClose, "", "close", 9},
  };
  // An assertion, not an expectation: the loop below indexes both lists and must not start when
  // their sizes differ.
  ASSERT_EQ(actions.size(), std::size(expected));
  for (std::size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i].kind, expected[i].kind);
    EXPECT_EQ(actions[i].argument, expected[i].argument);
    EXPECT_EQ(actions[i].line, expected[i].line);
    EXPECT_EQ(actions[i].line_number, expected[i].line_number);
  }
}

TEST(Scenario, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  struct Case {
    std::string text;
    std::string first_line;
    int first_line_number;
  } cases[] = {
      {"\uFEFFclick BUTTON1\r\nclose\r\n", "click BUTTON1", 1},
      {"\uFEFF# saved by Notepad\r\nselect RADIO1\r\n", "select RADIO1", 2},
      {"\uFEFF  click BUTTON1", "click BUTTON1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto actions = parse_scenario(c.text);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions[0].line, c.first_line);
    EXPECT_EQ(actions[0].line_number, c.first_line_number);
  }
  EXPECT_TRUE(parse_scenario("\uFEFF").empty());
}

// The names repeat the list in scenario.cpp, so a control added there is covered only once it is
// added here as well.
TEST(Scenario, EveryControlCanBeClicked) {
  for (const char* name : {"BUTTON1", "BUTTON2", "BUTTON3", "TEXT1", "RADIO1", "RADIO2"}) {
    const auto actions = parse_scenario(std::string("click ") + name + "\n");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].argument, name);
  }
  EXPECT_TRUE(parse_scenario("").empty());
  // An empty line, a line of only a CR and a comment give no action and no error.
  EXPECT_TRUE(parse_scenario("\n\r\n#x\n").empty());
}

// Comparing the full message also pins the order of the checks in parse_line: "select" alone must
// ask for an argument, not for RADIO1 or RADIO2. Verbs and control names are case-sensitive, so
// "Close" and "button1" are refused.
TEST(Scenario, MalformedLinesAreRefusedWithTheirNumber) {
  struct Case {
    std::string text;
    int line_number;
    std::string what;
  } cases[] = {
      {"close\n\nklick BUTTON1\n", 3, "line 3: unknown action \"klick BUTTON1\""},
      {"Close\n", 1, "line 1: unknown action \"Close\""},
      {"select RADIO3\n", 1, "line 1: select takes RADIO1 or RADIO2: \"select RADIO3\""},
      {"select BUTTON1\n", 1, "line 1: select takes RADIO1 or RADIO2: \"select BUTTON1\""},
      {"select RADIO1 RADIO2\n", 1,
       "line 1: select takes RADIO1 or RADIO2: \"select RADIO1 RADIO2\""},
      {"select\n", 1, "line 1: select needs an argument: \"select\""},
      {"# c\nclick\n", 2, "line 2: click needs an argument: \"click\""},
      {"click BUTTON4\n", 1, "line 1: unknown control \"click BUTTON4\""},
      {"click button1\n", 1, "line 1: unknown control \"click button1\""},
      {"click BUTTON1 BUTTON2\n", 1, "line 1: click takes one control: \"click BUTTON1 BUTTON2\""},
      {"choose   \n", 1, "line 1: choose needs an argument: \"choose\""},
      {"cancel now\n", 1, "line 1: cancel takes no argument: \"cancel now\""},
      {"close\r\nclose x\r\n", 2, "line 2: close takes no argument: \"close x\""},
      // Only the first line may carry a byte order mark.
      {"close\n\uFEFFclick BUTTON1\n", 2, "line 2: unknown action \"\uFEFFclick BUTTON1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_scenario(c.text);
      // Reached only when nothing was thrown; without it, a malformed line that parses would pass
      // unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.line_number(), c.line_number);
      EXPECT_EQ(std::string(e.what()), c.what);
    }
  }
}

}  // namespace
}  // namespace penmap::platform
