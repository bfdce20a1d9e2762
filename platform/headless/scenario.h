// The user actions a headless run takes, one per line of a scenario text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace penmap::platform {

struct ScenarioAction {
  enum class Kind { kSelect, kClick, kChoose, kCancel, kClose };
  Kind kind;
  std::string argument;  // the control name, or the path to choose (UTF-8); empty otherwise
  std::string line;      // the line as written, without surrounding blanks
  int line_number;       // from 1
};

// The exit status of penmap-headless when its scenario is at fault.
inline constexpr int kScenarioErrorStatus = 2;

// A malformed scenario line, or one that cannot be taken where the run meets it; what() names
// the line: "line 3: unknown action \"klick X\"".
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(int line_number, const std::string& message);
  int line_number() const { return line_number_; }

 private:
  int line_number_;
};

// The actions of a scenario: "select RADIO1|RADIO2", "click NAME", "choose PATH", "cancel",
// "close". Blank lines and lines starting with '#' are skipped; a UTF-8 byte order mark at the
// start, blanks around a line and a CR before its LF are ignored. Throws ScenarioError at the
// first malformed line.
std::vector<ScenarioAction> parse_scenario(std::string_view utf8_text);

}  // namespace penmap::platform
