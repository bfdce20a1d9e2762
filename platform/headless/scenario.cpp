/*
 * Turns scenario text into a list of actions, or throws at the first line it cannot accept, so a
 * caller gets the whole list or nothing. parse_scenario cuts the text into lines, counts and trims
 * them, and hands those that are neither blank nor comments to parse_line. That splits a line into
 * verb and argument and checks that the two fit. Control names are checked here; a path is passed
 * on as written.
 */
#include "platform/headless/scenario.h"

#include <algorithm>
#include <array>

namespace penmap::platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::array<std::string_view, 6> kClickable = {"BUTTON1", "BUTTON2", "BUTTON3",
                                                        "TEXT1",   "RADIO1",  "RADIO2"};
// Windows Notepad saves UTF-8 with this mark (bytes EF BB BF) in front of the first line.
constexpr std::string_view kUtf8ByteOrderMark = "\uFEFF";

std::string_view trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(kBlanks);
  return text.substr(begin, end - begin + 1);
}

std::string quoted(std::string_view line) { return "\"" + std::string(line) + "\""; }

ScenarioAction parse_line(std::string_view line, int number) {
  // A verb on its own gives npos, which min turns into the line's length; substr(verb_end) is then
  // empty instead of throwing.
  const std::size_t verb_end = std::min(line.find_first_of(kBlanks), line.size());
  const std::string_view verb = line.substr(0, verb_end);
  // Everything after the verb is its argument; a path may hold blanks of its own.
  const std::string_view argument = trim(line.substr(verb_end));
  const bool one_word = argument.find_first_of(kBlanks) == std::string_view::npos;

  using Kind = ScenarioAction::Kind;
  Kind kind;
  if (verb == "select") {
    kind = Kind::kSelect;
  } else if (verb == "click") {
    kind = Kind::kClick;
  } else if (verb == "choose") {
    kind = Kind::kChoose;
  } else if (verb == "cancel") {
    kind = Kind::kCancel;
  } else if (verb == "close") {
    kind = Kind::kClose;
  } else {
    throw ScenarioError(number, "unknown action " + quoted(line));
  }

  const bool takes_argument =
      kind == Kind::kSelect || kind == Kind::kClick || kind == Kind::kChoose;
  // Tested before the checks of single verbs, because one_word is also true for an empty argument.
  if (takes_argument && argument.empty()) {
    throw ScenarioError(number, std::string(verb) + " needs an argument: " + quoted(line));
  }
  if (!takes_argument && !argument.empty()) {
    throw ScenarioError(number, std::string(verb) + " takes no argument: " + quoted(line));
  }
  if (kind == Kind::kSelect && (!one_word || (argument != "RADIO1" && argument != "RADIO2"))) {
    throw ScenarioError(number, "select takes RADIO1 or RADIO2: " + quoted(line));
  }
  if (kind == Kind::kClick) {
    if (!one_word) throw ScenarioError(number, "click takes one control: " + quoted(line));
    if (std::find(kClickable.begin(), kClickable.end(), argument) == kClickable.end()) {
      throw ScenarioError(number, "unknown control " + quoted(line));
    }
  }
  return ScenarioAction{kind, std::string(argument), std::string(line), number};
}

}  // namespace

ScenarioError::ScenarioError(int line_number, const std::string& message)
    : std::runtime_error("line " + std::to_string(line_number) + ": " + message),
      line_number_(line_number) {}

std::vector<ScenarioAction> parse_scenario(std::string_view utf8_text) {
  if (utf8_text.starts_with(kUtf8ByteOrderMark)) utf8_text.remove_prefix(kUtf8ByteOrderMark.size());
  std::vector<ScenarioAction> actions;
  int number = 0;
  while (!utf8_text.empty()) {
    // Counted before blank and comment lines are skipped, so the numbers match those an editor
    // shows.
    ++number;
    const std::size_t end = std::min(utf8_text.find('\n'), utf8_text.size());
    std::string_view line = utf8_text.substr(0, end);
    // Steps over the LF too; a last line without one has end equal to the size, and min keeps the
    // step inside the text.
    utf8_text.remove_prefix(std::min(end + 1, utf8_text.size()));
    // The CR must go before trim, which does not count it as a blank and would leave it, and any
    // blanks before it, on the argument.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    actions.push_back(parse_line(line, number));
  }
  return actions;
}

}  // namespace penmap::platform
