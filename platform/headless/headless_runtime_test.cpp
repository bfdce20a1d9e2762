/*
 * Plays scripted scenarios through a headless runtime and compares the JSON Lines transcript it
 * writes. Each test makes a fresh folder current, puts its files there and hands a scenario to
 * run, which builds one small form, takes events until the program ends and returns the
 * transcript's lines. Small helpers build the expected lines, so they have to change together with
 * the form and its handlers. Chosen names are relative, so the folder must be current before the
 * run starts.
 */
#include "platform/headless/headless_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "messages/platform_tests.h"
#include "platform/cp932.h"
#include "testing/temp_folder.h"
#include "util/json.h"

namespace penmap::platform {
namespace {

const std::string kKan(messages::kKan);
// The program's explanation of an error, code page 932, as the error report is handed it.
const std::string kHelp = kKan + "\r\n" + std::string(messages::kConvert);

// A fresh folder made the current directory for the test's life.
class CurrentFolder {
 public:
  // old_ is read in the initializer list, before the folder becomes current. path_ is asked back
  // from the system, so that it is spelt as the system reports the current folder.
  CurrentFolder() : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
    path_ = utf8(std::filesystem::current_path());
  }
  // The body runs before folder_ is destroyed, so the process has left the folder by then. The
  // error_code overload keeps a failure from throwing out of the destructor.
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  // The full path of name in the folder as the transcript shows it (a JSON string's text).
  std::string shown(const std::string& name) const {
    std::string out;
    for (const char c : path_ + kSeparator + name) {
      // JSON writes a backslash as two: C:\t\a.def becomes C:\\t\\a.def. Nothing else is escaped,
      // so name must hold no quote or control character.
      if (c == '\\') out += '\\';
      out += c;
    }
    return out;
  }

 private:
  static constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  static std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }

  std::filesystem::path old_;
  TempFolder folder_{"penmap-headless"};
  std::string path_;
};

ControlDescription control(std::string name, ControlKind kind, std::string text, int left,
                           bool group_start) {
  ControlDescription d;
  d.name = std::move(name);
  d.kind = kind;
  d.text = std::move(text);
  d.left = left;
  d.top = 5;
  d.width = 50;
  d.height = 20;
  d.group_start = group_start;
  return d;
}

FormDescription tiny_form() {
  FormDescription f;
  f.name = "F";
  f.caption = kKan + " form";
  f.left = 1;
  f.top = 2;
  f.width = 300;
  f.height = 200;
  f.controls = {
      control("RADIO1", ControlKind::kOption, "one", 10, true),
      control("RADIO2", ControlKind::kOption, "two", 60, false),
      control("BUTTON1", ControlKind::kButton, kKan, 110, true),
      control("BUTTON2", ControlKind::kButton, "open", 160, false),
      control("TEXT1", ControlKind::kLabel, "TEXT1", 210, false),
  };
  f.events = {"F_START", "RADIO1_ON", "BUTTON1_ON", "BUTTON2_ON", "TEXT1_CLICK"};
  return f;
}

// Has to match tiny_form() value by value and in control order. group_start and the events are
// absent, as show_form writes neither.
const char* const kFormLine =
    "{\"event\":\"form\",\"name\":\"F\",\"caption\":\"漢 form\",\"left\":1,\"top\":2,"
    "\"width\":300,\"height\":200,\"controls\":["
    "{\"name\":\"RADIO1\",\"kind\":\"option\",\"text\":\"one\",\"left\":10,\"top\":5,"
    "\"width\":50,\"height\":20},"
    "{\"name\":\"RADIO2\",\"kind\":\"option\",\"text\":\"two\",\"left\":60,\"top\":5,"
    "\"width\":50,\"height\":20},"
    "{\"name\":\"BUTTON1\",\"kind\":\"button\",\"text\":\"漢\",\"left\":110,\"top\":5,"
    "\"width\":50,\"height\":20},"
    "{\"name\":\"BUTTON2\",\"kind\":\"button\",\"text\":\"open\",\"left\":160,\"top\":5,"
    "\"width\":50,\"height\":20},"
    "{\"name\":\"TEXT1\",\"kind\":\"label\",\"text\":\"TEXT1\",\"left\":210,\"top\":5,"
    "\"width\":50,\"height\":20}]}";

// The form's handlers; TEXT1_CLICK fails with error 63 at line 7 when fail is set.
std::map<std::string, Handler> handlers(Runtime& rt, bool fail) {
  std::map<std::string, Handler> h = {
      {"F_START",
       [&rt] {
         // set_text and set_option_state write one transcript line each and print writes none, so
         // with the form's line a run starts with three lines.
         rt.set_output_window(0, 3);
         rt.clear_text();
         rt.print("hello");
         rt.set_text("TEXT1", kKan);
         rt.set_option_state("RADIO1", 1);
       }},
      {"BUTTON1_ON",
       [&rt] {
         rt.print(kKan + "\xff   ");  // 0xFF: a byte that is no character
         rt.message_box("caption", "text");
       }},
      {"BUTTON2_ON",
       [&rt] {
         const std::optional<std::string> answer =
             rt.file_open_dialog({.title = "open",
                                  .default_name = "*.def",
                                  .filter_description = messages::kDefinitionFilter,
                                  .pattern = "*.def"});
         rt.set_text("TEXT1", answer.value_or("cancelled"));
       }},
      {"RADIO1_ON",
       [&rt] {
         rt.print("radio " + std::to_string(rt.option_state("RADIO1")) +
                  std::to_string(rt.option_state("RADIO2")));
       }},
  };
  if (fail) {
    h["TEXT1_CLICK"] = [&rt] {
      // Sets the place the report names: F and 7 come back in its text as "F [7行]".
      rt.step("F", 7);
      throw Error(63);
    };
  }
  return h;
}

// Runs the form as the program does and returns the transcript's lines; scenario_error gets
// what the runtime tells of a line it could not take ("" when none).
std::vector<std::string> run(std::string_view scenario, bool fail, int* status = nullptr,
                             std::string* scenario_error = nullptr) {
  // out and files are declared before rt, which keeps references to both, so they are destroyed
  // after it. parse_scenario is called outside the try, so a malformed scenario throws out of run
  // instead of giving a status.
  std::ostringstream out;
  auto files = make_system_file_service();
  HeadlessRuntime rt(parse_scenario(scenario), out, *files);
  int code = 0;
  try {
    rt.create_form(tiny_form(), handlers(rt, fail));
    // The loop has no exit of its own: the program's end arrives as ProgramEnd and a handler's
    // failure as Error, whose number becomes the status.
    for (;;) rt.wait_event();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const Error& error) {
    rt.report_error(error, kHelp);
    code = error.number();
  }
  rt.finish(code);
  if (status) *status = code;
  if (scenario_error) *scenario_error = rt.scenario_error() ? rt.scenario_error()->what() : "";
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // getline gives the same last line with or without its LF, so the closing LF is checked on the
  // whole text.
  EXPECT_EQ(out.str().back(), '\n');
  return lines;
}

std::string action(const std::string& line) {
  return "{\"event\":\"action\",\"line\":\"" + line + "\"}";
}

std::string screen(const std::string& rows) {
  return "{\"event\":\"screen\",\"rows\":[" + rows + "]}";
}

// Both arguments go in as JSON text: answer already escaped, refused as quoted strings with commas
// between. The other members repeat the request BUTTON2_ON makes.
std::string dialog(const std::string& answer, const std::string& refused) {
  return "{\"event\":\"dialog\",\"title\":\"open\",\"filter\":\"定義(*.def)\",\"pattern\":"
         "\"*.def\",\"name\":\"*.def\",\"answer\":\"" +
         answer + "\",\"refused\":[" + refused + "]}";
}

std::string text1(const std::string& text) {
  return "{\"event\":\"text\",\"control\":\"TEXT1\",\"text\":\"" + text + "\"}";
}

// The first dialog stays open over three refusals: a missing file, a folder, and a name listed as
// typed because it has no full path. Its single dialog line follows all four choose actions. The
// third dialog only looks at select RADIO2, so that action's line comes after the dialog has
// closed.
TEST(HeadlessRuntime, TranscriptOfMessagesAndDialogs) {
  CurrentFolder folder;
  std::ofstream("a.def") << "1 2\r\n";
  std::filesystem::create_directory("sub");
  int status = -1;
  const auto lines =
      run("click BUTTON1\n"
          "click BUTTON2\n"
          "choose missing.def\n"
          "choose sub\n"
          "choose 😀.def\n"  // no code page 932 name
          "choose a.def\n"
          "click BUTTON2\n"
          "cancel\n"
          "click BUTTON2\n"
          "select RADIO2\n"  // cancels the dialog, then is taken
          "click RADIO1\n"
          "click TEXT1\n",  // no handler
          false, &status);
  EXPECT_EQ(status, 0);
  // The window has three rows. The handler's trailing blanks are trimmed, and 0xFF is shown as
  // \xFF, whose backslash is doubled once for JSON and again for C++.
  const std::string first = screen("\"hello\",\"漢\\\\xFF\",\"\"");
  // The third print scrolls hello out; "radio 10" is RADIO1 in state 1 and RADIO2 in state 0.
  const std::string last = screen("\"漢\\\\xFF\",\"radio 10\",\"\"");
  const std::vector<std::string> expected = {
      kFormLine,
      text1("漢"),
      "{\"event\":\"check\",\"control\":\"RADIO1\",\"state\":1}",
      action("click BUTTON1"),
      first,
      "{\"event\":\"message\",\"caption\":\"caption\",\"text\":\"text\",\"icon\":"
      "\"exclamation\",\"buttons\":\"ok\"}",
      action("click BUTTON2"),
      first,
      action("choose missing.def"),
      action("choose sub"),
      action("choose 😀.def"),
      action("choose a.def"),
      dialog(folder.shown("a.def"),
             "\"" + folder.shown("missing.def") + "\",\"" + folder.shown("sub") + "\",\"😀.def\""),
      text1(folder.shown("a.def")),
      action("click BUTTON2"),
      first,
      action("cancel"),
      dialog("cancel", ""),
      text1("cancelled"),
      action("click BUTTON2"),
      first,
      dialog("cancel", ""),
      text1("cancelled"),
      action("select RADIO2"),
      action("click RADIO1"),
      action("click TEXT1"),
      last,
      "{\"event\":\"end\",\"code\":0}",
  };
  EXPECT_EQ(lines, expected);
}

// A choose or cancel that no dialog takes ends the run where it is met, between handlers:
// nothing after it is taken.
TEST(HeadlessRuntime, AChooseOrCancelWithNoDialogOpenEndsTheRun) {
  CurrentFolder folder;
  std::ofstream("a.def") << "1 2\r\n";
  // lines_taken includes the three starting lines. The second case has 9: those three, click,
  // screen, choose, dialog, text and the cancel that ends the run.
  const struct Case {
    const char* scenario;
    std::size_t lines_taken;  // the transcript's lines before the end's screen
    const char* error;
  } cases[] = {
      {"choose a.def\nclick BUTTON1\n", 4, "line 1: choose with no dialog open: \"choose a.def\""},
      // A chosen file closes the dialog; the next line finds none.
      {"click BUTTON2\nchoose a.def\n\n# then\n  cancel  \nclick BUTTON1\n", 9,
       "line 5: cancel with no dialog open: \"cancel\""},
      {"click BUTTON2\ncancel\ncancel\n", 9, "line 3: cancel with no dialog open: \"cancel\""},
      // A message box is no dialog.
      {"click BUTTON1\nchoose a.def\n", 7, "line 2: choose with no dialog open: \"choose a.def\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    int status = -1;
    std::string error;
    const auto lines = run(c.scenario, false, &status, &error);
    EXPECT_EQ(status, kScenarioErrorStatus);
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(lines.size(), c.lines_taken + 2);
    // Searching back from position 0 tests only the line's start. The action that cannot be taken
    // is still written, as the last line before the closing screen.
    EXPECT_EQ(lines[c.lines_taken - 1].rfind("{\"event\":\"action\"", 0), 0u);
    EXPECT_EQ(lines.back(), "{\"event\":\"end\",\"code\":2}");
  }
}

TEST(HeadlessRuntime, AChosenFileThePathOfWhichTheFilesCannotOpenIsRefused) {
  CurrentFolder folder;
  std::ofstream("a.def") << "1 2\r\n";
  // Where the system allows these names, the files exist and name_fault is what refuses them;
  // where it does not, the stream fails without throwing and they are refused as missing. The
  // refused list is the same.
  std::ofstream("a*b.def") << "1 2\r\n";
  std::ofstream("a?.def") << "1 2\r\n";
  // A folder deep enough that the file's full path is over 260 bytes.
  std::string deep;
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  // Each round adds 41 bytes: a full path of 36 bytes grows to 282 in six rounds.
  while (std::filesystem::absolute(deep + "x.def").string().size() <= 260) {
    deep += std::string(40, 'd') + separator;
  }
  std::error_code ignored;  // where the system cannot make them, they are refused anyway
  std::filesystem::create_directories(deep, ignored);
  std::ofstream(deep + "x.def") << "1 2\r\n";
  const auto lines =
      run("click BUTTON2\nchoose a*b.def\nchoose a?.def\nchoose " + deep + "x.def\nchoose a.def\n",
          false);
  // The dialog's line is written once, when the dialog closes, so it directly follows the last
  // choose and lists the refused paths in the order tried.
  const auto at = std::find(lines.begin(), lines.end(), action("choose a.def"));
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), dialog(folder.shown("a.def"), "\"" + folder.shown("a*b.def") + "\",\"" +
                                                         folder.shown("a?.def") + "\",\"" +
                                                         folder.shown(deep + "x.def") + "\""));
}

// With no action left the dialog gets no answer and the handler still finishes. Index 5 comes
// after the three starting lines, the click and its screen; index 7 is the closing screen.
TEST(HeadlessRuntime, ADialogAtTheEndOfTheScenarioIsCancelled) {
  CurrentFolder folder;
  const auto lines = run("click BUTTON2\n", false);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5], dialog("cancel", ""));
  EXPECT_EQ(lines[6], text1("cancelled"));
  EXPECT_EQ(lines[8], "{\"event\":\"end\",\"code\":0}");
}

// The error ends the run, so click BUTTON1 is not taken. rows comes twice: before the report, and
// again when the form closes.
TEST(HeadlessRuntime, ErrorReportAndCloseBeforeTheEnd) {
  CurrentFolder folder;
  int status = -1;
  const auto lines = run("click TEXT1\nclick BUTTON1\n", true, &status);
  EXPECT_EQ(status, 63);
  const std::string rows = screen("\"hello\",\"\",\"\"");
  const std::vector<std::string> expected = {
      kFormLine,
      text1("漢"),
      "{\"event\":\"check\",\"control\":\"RADIO1\",\"state\":1}",
      action("click TEXT1"),
      rows,
      "{\"event\":\"error\",\"number\":63,\"caption\":\"penmap-headless.EXE\",\"text\":"
      // The report's Help, as the program explained the error, in UTF-8.
      "\"\\r\\nF [7行]:エラー[63]\",\"help\":\"漢\\r\\n変換\"}",
      rows,
      "{\"event\":\"end\",\"code\":63}",
  };
  EXPECT_EQ(lines, expected);

  const auto closed = run("close\nclick BUTTON1\n", false);
  ASSERT_EQ(closed.size(), 6u);
  EXPECT_EQ(closed[3], action("close"));
  EXPECT_EQ(closed[5], "{\"event\":\"end\",\"code\":0}");
}

}  // namespace
}  // namespace penmap::platform
