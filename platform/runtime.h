// The run-time services the application calls: the form and its named controls, the event
// wait, message box, file-open dialog, the text area, the error report and the program end.
// The base class holds what every back end shares (the event queue and dispatch by handler
// name, the control states, the text area); a back end supplies the window and the user.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error.h"
#include "platform/form.h"
#include "platform/text_area.h"

namespace penmap::platform {

using Handler = std::function<void()>;

// What the error report of an error nothing caught shows. Texts are code page 932.
struct ErrorReport {
  int number = 0;
  std::string caption;  // "<PROGRAM>.EXE"
  std::string text;     // "\r\nMODULE [N行]:エラー[NUMBER]"
  // What the report's Help button explains, set out as help_text.h tells (its commands on
  // lines of their own); empty when there is none.
  std::string help;
};

// What the file-open dialog shows. Texts are code page 932, read only during the call.
struct FileDialogRequest {
  std::string_view title;               // the dialog's caption
  std::string_view default_name;        // the folder it opens in (none: the current
                                        // directory) and, in the name box, the file part
  std::string_view filter_description;  // the one filter's description ("テキスト(*.txt)")
  std::string_view pattern;             // the one filter's pattern ("*.txt")
};

class Runtime {
 public:
  static constexpr std::size_t kQueueLimit = 64;
  static constexpr auto kFlushInterval = std::chrono::milliseconds(100);

  // program_name: the program file's name without folder or extension ("penmap").
  explicit Runtime(std::string program_name);
  virtual ~Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Creates and shows the form, binds each declared event that has an entry in handlers,
  // and queues the form's start event ("<NAME>_START").
  void create_form(const FormDescription& form, std::map<std::string, Handler> handlers);

  // Runs one queued event's handler; when none waits, waits for the user first.
  // Throws ProgramEnd{0} when the form has been closed, ProgramEnd{128+n} on signal n.
  void wait_event();

  // A statement boundary inside a handler: remembers where the handler is (for the error
  // report); every kStepsPerService steps, at every step once service_every_step() was
  // called in the handler, and at once when the form is closed or a stop is asked for,
  // services the window. Throws ProgramEnd like wait_event.
  // REQUIRES: module lives as long as the program (a string literal).
  void step(const char* module, int line) {
    module_ = module;
    line_ = line;
    if (closed_ || every_step_ || stop_requested() || ++steps_ >= kStepsPerService) service();
  }
  // The same, and the window is serviced now: a step that stands for much work (a batch of
  // records) is as long as many statements.
  void serviced_step(const char* module, int line) {
    module_ = module;
    line_ = line;
    service();
  }
  // From now on to the handler's end every step services the window: a handler's last
  // steps, few and far between, still see a close or a stop at once.
  void service_every_step() { every_step_ = true; }

  // Message box with a single OK button and the exclamation icon, owned by the form.
  void message_box(std::string_view caption, std::string_view text);

  // File-open dialog with the one filter "description|pattern". Returns the chosen file's
  // full path (code page 932); nullopt when the user cancels.
  std::optional<std::string> file_open_dialog(const FileDialogRequest& request);

  // Named controls. An unknown name is error 5 (a fault of the program, not the user).
  int option_state(std::string_view name) const;
  void set_option_state(std::string_view name, int state);
  void set_text(std::string_view name, std::string_view text);

  // The text area.
  void set_output_window(int first_row, int rows);
  void clear_text();
  void print(std::string_view bytes, bool end_line = true);
  const TextArea& text_area() const { return area_; }

  // Ends the program with the exit status code: unwinds to the program's one end path.
  [[noreturn]] void end_program(int code) { throw ProgramEnd{code}; }

  // The error report of an error nothing caught: a message box with the warning icon that
  // names module(), line() and the error's number, and whose Help shows help (code page
  // 932), the program's own explanation of them.
  void report_error(const Error& error, std::string help);

  // The last step of the program: written data is out, files are closed; says goodbye
  // to the user and closes the form.
  void finish(int exit_status);

  // Called before anything the user could look at the files from (message box, dialog,
  // error report, end) and at least every kFlushInterval while a handler runs.
  void set_flush_hook(std::function<void()> hook) { flush_hook_ = std::move(hook); }

  // SIGINT and SIGTERM (on Windows Ctrl+C and the closing of the console) end the program
  // at the next statement or event wait; on POSIX within a second whatever it waits on.
  static void install_signal_handlers();
  static bool stop_requested() { return stop_signal_ != 0; }
  static int stop_signal() { return stop_signal_; }
  static void request_stop(int signal_number) { stop_signal_ = signal_number; }

  std::string_view module() const { return module_; }
  int line() const { return line_; }
  const FormDescription& form() const { return form_; }

 protected:
  struct Control {
    ControlDescription description;
    std::string text;
    int state = 0;
  };

  // --- supplied by a back end ---
  virtual void show_form(const FormDescription& form) = 0;
  // Waits until an event is queued (post_event) or the form is closed (mark_closed).
  virtual void wait_for_user() = 0;
  // Lets the window repaint and take input while a handler runs.
  virtual void service_window() {}
  virtual void show_message(std::string_view caption, std::string_view text) = 0;
  virtual std::optional<std::string> show_file_dialog(const FileDialogRequest& request) = 0;
  virtual void show_error(const ErrorReport& report) = 0;
  virtual void control_changed(const Control& control, bool text_changed) = 0;
  virtual void text_area_changed() {}
  virtual void close_form(int exit_status) = 0;

  // --- for back ends ---
  // Queues the named event if a handler is bound to it and fewer than 64 wait.
  void post_event(const std::string& event_name);
  // The user selected an option button: it is set, the rest of its group cleared.
  void user_selects(std::string_view name);
  // The user clicked (or double-clicked) the named control: an option button is selected,
  // and the control's event ("<NAME>_ON", a label's "<NAME>_CLICK" or "_DBLCLICK") queued.
  void user_clicks(std::string_view name, bool double_click = false);
  void mark_closed() { closed_ = true; }
  bool closed() const { return closed_; }
  bool handler_running() const { return handler_running_; }
  Control* find(std::string_view name);
  const Control* find(std::string_view name) const;
  std::vector<Control>& controls() { return controls_; }
  const std::vector<Control>& controls() const { return controls_; }
  TextArea& area() { return area_; }
  void flush_files();

 private:
  static constexpr int kStepsPerService = 256;
  void service();
  void check_stop();
  Control& get(std::string_view name);

  std::string program_name_;
  FormDescription form_;
  std::vector<Control> controls_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::deque<std::string> queue_;
  TextArea area_{80, 20};
  std::function<void()> flush_hook_;
  std::chrono::steady_clock::time_point last_flush_{};
  const char* module_ = "MAIN";  // a literal: remembering it per statement copies nothing
  int line_ = 0;
  int steps_ = 0;
  bool every_step_ = false;
  bool closed_ = false;
  bool handler_running_ = false;
  // Set from a signal handler, and on Windows from the thread of a console event: lock-free,
  // so safe for both.
  static std::atomic<int> stop_signal_;
  static_assert(std::atomic<int>::is_always_lock_free);
};

}  // namespace penmap::platform
