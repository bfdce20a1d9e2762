#include "platform/headless/headless_runtime.h"

#include <optional>
#include <utility>

#include "platform/cp932.h"
#include "util/json.h"

namespace penmap::platform {
namespace {

using Kind = ScenarioAction::Kind;

const char* kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::kOption:
      return "option";
    case ControlKind::kButton:
      return "button";
    case ControlKind::kLabel:
      return "label";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return "button";
}

// Where a form or a control stands: its left, top, width and height, in this order.
template <typename Placed>
util::json::Object& add_bounds(util::json::Object& object, const Placed& placed) {
  return object.number("left", placed.left)
      .number("top", placed.top)
      .number("width", placed.width)
      .number("height", placed.height);
}

}  // namespace

// transcript and files are kept as references and must outlive the runtime; the scenario is moved
// in and owned.
HeadlessRuntime::HeadlessRuntime(std::vector<ScenarioAction> scenario, std::ostream& transcript,
                                 FileService& files, std::string program_name)
    : Runtime(std::move(program_name)),
      scenario_(std::move(scenario)),
      transcript_(transcript),
      files_(files) {}

// json_object must hold no raw line break, since readers take one line as one event.
void HeadlessRuntime::write(const std::string& json_object) {
  transcript_ << json_object << '\n' << std::flush;
}

void HeadlessRuntime::write_action(const ScenarioAction& action) {
  write(util::json::Object().string("event", "action").string("line", action.line).str());
}

void HeadlessRuntime::write_screen() {
  std::vector<std::string> rows;
  const TextArea& area = text_area();
  for (int r = area.window_first(); r < area.window_first() + area.window_rows(); ++r) {
    rows.push_back(cp932_to_display(area.trimmed_row(r)));
  }
  write(util::json::Object()
            .string("event", "screen")
            .raw("rows", util::json::string_array(rows))
            .str());
}

void HeadlessRuntime::show_form(const FormDescription& form) {
  std::vector<std::string> controls;
  for (const ControlDescription& c : form.controls) {
    util::json::Object control;
    control.string("name", cp932_to_display(c.name))
        .string("kind", kind_name(c.kind))
        .string("text", cp932_to_display(c.text));
    controls.push_back(add_bounds(control, c).str());
  }
  util::json::Object object;
  object.string("event", "form")
      .string("name", cp932_to_display(form.name))
      .string("caption", cp932_to_display(form.caption));
  add_bounds(object, form).raw("controls", util::json::array(controls));
  write(object.str());
}

// A path is refused by the dialog, not raised as a program error, so an Error turns into nullopt
// here. An empty name is stopped before full_path; "😀.def" has no code page 932 form and ends at
// the same test.
std::optional<std::string> HeadlessRuntime::resolve(const std::string& utf8_path) {
  try {
    const std::optional<std::string> name = utf8_to_cp932(utf8_path);
    if (!name || name->empty()) return std::nullopt;
    return files_.full_path(*name);
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool HeadlessRuntime::is_existing_file(const std::string& full_path) {
  try {
    return files_.is_file(full_path);
  } catch (const Error&) {
    return false;
  }
}

void HeadlessRuntime::click(const std::string& name) {
  if (find(name) == nullptr) return;  // not on this form: the click meets nothing
  user_clicks(name);
}

void HeadlessRuntime::wait_for_user() {
  // The end of the scenario closes the form.
  if (next_ >= scenario_.size()) {
    mark_closed();
    return;
  }
  const ScenarioAction& action = scenario_[next_++];
  write_action(action);
  switch (action.kind) {
    case Kind::kSelect:
      if (find(action.argument) != nullptr) user_selects(action.argument);
      break;
    case Kind::kClick:
      click(action.argument);
      break;
    case Kind::kChoose:
    case Kind::kCancel:
      // No dialog is open: the scenario went astray, and guessing what its user meant could
      // convert with a table nobody chose. The run ends here, between handlers, through the
      // program's end path: what the lines before did stands, no later line is taken.
      scenario_error_.emplace(action.line_number,
                              (action.kind == Kind::kChoose ? "choose" : "cancel") +
                                  std::string(" with no dialog open: \"") + action.line + "\"");
      end_program(kScenarioErrorStatus);
    case Kind::kClose:
      mark_closed();
      break;
  }
}

// The window is serviced while a handler runs (every so many of its statements): the
// scripted user may close the form then, as a real window is closed during a long
// conversion, and the program ends at the handler's next statement. Every other action waits
// until the handler has returned, as clicks wait in the queue.
void HeadlessRuntime::service_window() {
  if (!handler_running() || next_ >= scenario_.size()) return;
  const ScenarioAction& action = scenario_[next_];
  if (action.kind != Kind::kClose) return;
  ++next_;
  write_action(action);
  mark_closed();
}

void HeadlessRuntime::show_message(std::string_view caption, std::string_view text) {
  write_screen();
  write(util::json::Object()
            .string("event", "message")
            .string("caption", cp932_to_display(caption))
            .string("text", cp932_to_display(text))
            .string("icon", "exclamation")
            .string("buttons", "ok")
            .str());
}

std::optional<std::string> HeadlessRuntime::show_file_dialog(const FileDialogRequest& request) {
  write_screen();
  std::optional<std::string> answer;
  std::string shown_answer = "cancel";
  std::vector<std::string> refused;
  // The dialog takes the following choose and cancel lines; anything else cancels it.
  while (next_ < scenario_.size()) {
    const ScenarioAction& action = scenario_[next_];
    if (action.kind != Kind::kChoose && action.kind != Kind::kCancel) break;
    ++next_;
    write_action(action);
    if (action.kind == Kind::kCancel) break;
    const std::optional<std::string> full = resolve(action.argument);
    if (!full || !is_existing_file(*full) || name_fault(*full) != NameFault::kNone) {
      // Only existing files can be chosen; a path that cannot be named in code page 932
      // could not be handed to the program, nor one its files could never be opened by.
      refused.push_back(full ? cp932_to_display(*full) : action.argument);
      continue;
    }
    answer = *full;
    shown_answer = cp932_to_display(*full);
    break;
  }
  write(util::json::Object()
            .string("event", "dialog")
            .string("title", cp932_to_display(request.title))
            .string("filter", cp932_to_display(request.filter_description))
            .string("pattern", cp932_to_display(request.pattern))
            .string("name", cp932_to_display(request.default_name))
            .string("answer", shown_answer)
            .raw("refused", util::json::string_array(refused))
            .str());
  return answer;
}

void HeadlessRuntime::show_error(const ErrorReport& report) {
  write_screen();
  write(util::json::Object()
            .string("event", "error")
            .number("number", report.number)
            .string("caption", cp932_to_display(report.caption))
            .string("text", cp932_to_display(report.text))
            .string("help", cp932_to_display(report.help))
            .str());
}

void HeadlessRuntime::control_changed(const Control& control, bool text_changed) {
  util::json::Object object;
  if (text_changed) {
    object.string("event", "text")
        .string("control", cp932_to_display(control.description.name))
        .string("text", cp932_to_display(control.text));
  } else {
    object.string("event", "check")
        .string("control", cp932_to_display(control.description.name))
        .number("state", control.state);
  }
  write(object.str());
}

void HeadlessRuntime::close_form(int exit_status) {
  write_screen();
  write(util::json::Object().string("event", "end").number("code", exit_status).str());
}

}  // namespace penmap::platform
