#include "platform/runtime.h"

#include <utility>

#include "messages/runtime.h"

namespace penmap::platform {

// Zero means no stop is pending; check_stop turns other values into an exit status.
std::atomic<int> Runtime::stop_signal_{0};

namespace {

// Clears the running mark however the handler leaves.
class RunningMark {
 public:
  explicit RunningMark(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningMark() { flag_ = false; }
  // A copy would clear the flag at its own end, while the handler might still be running.
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Runtime::Runtime(std::string program_name) : program_name_(std::move(program_name)) {}

void Runtime::create_form(const FormDescription& form, std::map<std::string, Handler> handlers) {
  // Checked before anything is stored, so a refused form leaves the previous one in place.
  if (form.text_columns < 1 || form.text_rows < 1) throw Error(err::kInvalidCall);
  form_ = form;
  controls_.clear();
  for (const ControlDescription& d : form_.controls) controls_.push_back(Control{d, d.text, 0});
  area_ = TextArea(form_.text_columns, form_.text_rows);
  handlers_.clear();
  for (const std::string& event : form_.events) {
    auto it = handlers.find(event);
    // Events without a callable handler are left out here, which makes post_event drop them
    // silently.
    if (it != handlers.end() && it->second) handlers_.emplace(event, it->second);
  }
  // Events left over from an earlier form must not reach the new handlers.
  queue_.clear();
  closed_ = false;
  show_form(form_);
  // Only queued here; the start handler runs from wait_event.
  post_event(form_.name + "_START");
}

void Runtime::post_event(const std::string& event_name) {
  if (handlers_.find(event_name) == handlers_.end()) return;
  // A full queue drops the new event and keeps the older ones.
  if (queue_.size() >= kQueueLimit) return;
  queue_.push_back(event_name);
}

void Runtime::wait_event() {
  // Handlers never run nested: a handler that waits for events is a fault of the program.
  if (handler_running_) throw Error(err::kInvalidCall);
  for (;;) {
    check_stop();
    if (closed_) throw ProgramEnd{.code = 0, .window_closed = true};
    if (!queue_.empty()) break;
    wait_for_user();
  }
  const std::string event = std::move(queue_.front());
  queue_.pop_front();
  const auto it = handlers_.find(event);
  if (it == handlers_.end()) return;
  RunningMark mark(handler_running_);
  steps_ = 0;
  every_step_ = false;
  it->second();
}

void Runtime::check_stop() {
  const int signal_number = stop_signal_;
  // Signal 15 gives status 143, the shell's convention for a process ended by a signal.
  if (signal_number != 0) throw ProgramEnd{128 + signal_number};
}

void Runtime::service() {
  steps_ = 0;
  check_stop();
  if (closed_) throw ProgramEnd{.code = 0, .window_closed = true};
  if (std::chrono::steady_clock::now() - last_flush_ >= kFlushInterval) flush_files();
  service_window();
  // A close the window took just now ends the handler here, before the statement of this
  // step: at a handler's last step there is no next one to end it.
  if (closed_ && handler_running_) throw ProgramEnd{.code = 0, .window_closed = true};
}

void Runtime::flush_files() {
  if (flush_hook_) flush_hook_();
  // Set after the hook returns, so a flush that throws does not restart the interval service
  // measures.
  last_flush_ = std::chrono::steady_clock::now();
}

void Runtime::message_box(std::string_view caption, std::string_view text) {
  flush_files();
  show_message(caption, text);
}

std::optional<std::string> Runtime::file_open_dialog(const FileDialogRequest& request) {
  flush_files();
  return show_file_dialog(request);
}

// With duplicate names the first control wins. The pointer holds until create_form rebuilds the
// list.
Runtime::Control* Runtime::find(std::string_view name) {
  for (Control& control : controls_) {
    if (control.description.name == name) return &control;
  }
  return nullptr;
}

const Runtime::Control* Runtime::find(std::string_view name) const {
  for (const Control& control : controls_) {
    if (control.description.name == name) return &control;
  }
  return nullptr;
}

Runtime::Control& Runtime::get(std::string_view name) {
  Control* control = find(name);
  if (control == nullptr) throw Error(err::kInvalidCall);
  return *control;
}

int Runtime::option_state(std::string_view name) const {
  const Control* control = find(name);
  if (control == nullptr) throw Error(err::kInvalidCall);
  return control->state;
}

void Runtime::set_option_state(std::string_view name, int state) {
  Control& control = get(name);
  control.state = state;
  control_changed(control, false);
}

void Runtime::set_text(std::string_view name, std::string_view text) {
  Control& control = get(name);
  control.text = text;
  control_changed(control, true);
}

// Only the model changes here; unlike set_option_state, this does not call control_changed.
void Runtime::user_selects(std::string_view name) {
  Control& chosen = get(name);
  if (chosen.description.kind != ControlKind::kOption) return;
  // The group runs from the nearest group start at or before the button to the next one.
  const std::size_t at = static_cast<std::size_t>(&chosen - controls_.data());
  // With five controls and group starts at 0 and 3, choosing 4 gives begin 3 and end 5, so
  // controls 0 to 2 keep their state.
  std::size_t begin = at;
  while (begin > 0 && !controls_[begin].description.group_start) --begin;
  std::size_t end = at + 1;
  while (end < controls_.size() && !controls_[end].description.group_start) ++end;
  for (std::size_t i = begin; i < end; ++i) {
    if (controls_[i].description.kind == ControlKind::kOption) controls_[i].state = i == at ? 1 : 0;
  }
}

void Runtime::user_clicks(std::string_view name, bool double_click) {
  const Control& control = get(name);
  const std::string event(name);
  switch (control.description.kind) {
    case ControlKind::kOption:
      // The group's other options are switched off without events of their own; only the clicked
      // one posts.
      user_selects(name);
      post_event(event + "_ON");
      break;
    case ControlKind::kButton:
      post_event(event + "_ON");
      break;
    case ControlKind::kLabel:
      post_event(event + (double_click ? "_DBLCLICK" : "_CLICK"));
      break;
  }
}

void Runtime::set_output_window(int first_row, int rows) {
  // Subtracting avoids the overflow that first_row + rows could cause. In an area of 25 rows, a
  // window of 5 can start at row 20 at the latest.
  if (first_row < 0 || rows < 1 || first_row > area_.rows() - rows) throw Error(err::kInvalidCall);
  area_.set_window(first_row, rows);
  text_area_changed();
}

void Runtime::clear_text() {
  area_.clear();
  text_area_changed();
}

void Runtime::print(std::string_view bytes, bool end_line) {
  area_.print(bytes);
  if (end_line) area_.end_line();
  text_area_changed();
}

void Runtime::report_error(const Error& error, std::string help) {
  // The report is shown even when the last flush fails: it is the end path's own report
  // that matters here, and the end path has closed the files before it.
  try {
    flush_files();
  } catch (const Error&) {
  }
  ErrorReport report;
  report.number = error.number();
  report.caption = program_name_ + ".EXE";
  report.text = "\r\n" + std::string(module_) + " [" + std::to_string(line_) +
                std::string(messages::kReportLine) + "]:" + std::string(messages::kReportError) +
                "[" + std::to_string(error.number()) + "]";
  report.help = std::move(help);
  show_error(report);
}

void Runtime::finish(int exit_status) {
  // Every file is closed by now; a failing flush has nothing left to lose.
  try {
    // Catching Error here lets close_form still receive the exit status after a failed flush.
    flush_files();
  } catch (const Error&) {
  }
  close_form(exit_status);
  mark_closed();
}

}  // namespace penmap::platform
