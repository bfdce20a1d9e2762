/*
 * Checks the shared run-time base class without a real window, by driving a back end whose user is
 * scripted and whose window calls are written to a log. A test builds a form, binds handlers by
 * event name, and runs them through the event wait or calls the services directly. Handlers and
 * flush hooks may write to the same log as the window, so one comparison proves the order across
 * both sides. When the scripted user has no steps left the form closes, which is what ends an
 * event loop that nothing else stops. The stop signal is static and outlives each runtime, so the
 * signal test has to clear it.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/time.h>
#endif

#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "messages/platform_tests.h"
#include "util/number_picture.h"

namespace penmap::platform {
namespace {

// A back end whose user is a list of steps and whose window is a log.
class FakeRuntime : public Runtime {
 public:
  FakeRuntime() : Runtime("penmap") {}

  std::vector<std::string> log;
  std::deque<std::function<void()>> user;  // one per wait for the user; then the form closes
  std::string error_text;
  std::string error_help;
  // Counts calls of service_window, not of service: a step that ends in ProgramEnd because of an
  // earlier close or stop throws before the window is reached and adds nothing.
  int services = 0;

  void post(const std::string& event) { post_event(event); }
  // The text the named control shows. REQUIRES: the form has that control.
  std::string control_text(std::string_view name) const { return find(name)->text; }
  void close_now() { mark_closed(); }
  void select(const std::string& name) { user_selects(name); }
  void click(const std::string& name, bool double_click = false) {
    user_clicks(name, double_click);
  }

 protected:
  void show_form(const FormDescription& form) override { log.push_back("form " + form.name); }
  void wait_for_user() override {
    // Closing here is what lets wait_event leave its loop: with an empty queue and an open form it
    // would call this again without end.
    if (user.empty()) {
      mark_closed();
      return;
    }
    // The step is taken off the list before it runs, so a step that throws is not run a second
    // time.
    auto next = std::move(user.front());
    user.pop_front();
    next();
  }
  void service_window() override { ++services; }
  void show_message(std::string_view caption, std::string_view) override {
    log.push_back("message " + std::string(caption));
  }
  std::optional<std::string> show_file_dialog(const FileDialogRequest& request) override {
    log.push_back("dialog " + std::string(request.title));
    return std::nullopt;
  }
  void show_error(const ErrorReport& report) override {
    log.push_back("error " + std::to_string(report.number) + " " + report.caption);
    error_text = report.text;
    error_help = report.help;
  }
  // Reached from set_option_state and set_text only. user_selects changes the states without
  // calling it, so a user's choice leaves no line in the log.
  void control_changed(const Control& control, bool text_changed) override {
    log.push_back((text_changed ? "text " : "check ") + control.description.name + "=" +
                  (text_changed ? control.text : std::to_string(control.state)));
  }
  void close_form(int exit_status) override {
    log.push_back("close " + std::to_string(exit_status));
  }
};

ControlDescription control(std::string name, ControlKind kind, std::string text, bool group_start) {
  ControlDescription d;
  d.name = std::move(name);
  d.kind = kind;
  d.text = std::move(text);
  d.group_start = group_start;
  return d;
}

FormDescription test_form() {
  FormDescription f;
  f.name = "F";
  // Three groups, cut at each group_start: R1 and R2, then B1, then R3 with the label L1.
  // Selecting a button must not reach across these borders.
  f.controls = {
      control("R1", ControlKind::kOption, "one", true),
      control("R2", ControlKind::kOption, "two", false),
      control("B1", ControlKind::kButton, "go", true),
      control("R3", ControlKind::kOption, "three", true),
      control("L1", ControlKind::kLabel, "label", false),
  };
  f.events = {"F_START", "B1_ON", "R1_ON", "L1_CLICK"};
  return f;
}

// Runs events until the program ends; returns the exit status.
int run_events(Runtime& rt) {
  // wait_event returns after each handler, so only an exception leaves the loop. An Error is not
  // caught here and fails the calling test.
  try {
    for (;;) rt.wait_event();
  } catch (const ProgramEnd& end) {
    return end.code;
  }
}

TEST(Runtime, CreatesTheFormAndDispatchesDeclaredEventsByName) {
  FakeRuntime rt;
  rt.create_form(test_form(), {
                                  {"F_START", [&] { rt.log.push_back("start"); }},
                                  {"B1_ON", [&] { rt.log.push_back("B1"); }},
                                  {"B2_ON", [&] { rt.log.push_back("B2"); }},  // not declared
                              });
  EXPECT_EQ(rt.control_text("R1"), "one");
  EXPECT_EQ(rt.control_text("L1"), "label");
  EXPECT_EQ(rt.option_state("R1"), 0);
  EXPECT_EQ(rt.option_state("R2"), 0);
  // The first wait runs the start event without asking the user. The second takes the first step,
  // which leaves only B1_ON in the queue. The third takes the other step, finds the queue still
  // empty, asks again and gets the close, hence status 0.
  rt.user = {[&] {
               rt.post("R1_ON");  // declared, no handler: not queued
               rt.post("B2_ON");  // handler, not declared: not queued
               rt.post("B1_ON");
             },
             [&] { rt.post("L1_CLICK"); }};
  EXPECT_EQ(run_events(rt), 0);
  EXPECT_EQ(rt.log, (std::vector<std::string>{"form F", "start", "B1"}));
}

TEST(Runtime, AClickQueuesTheControlsEvent) {
  struct Case {
    const char* control;
    bool double_click;
    std::vector<std::string> log;  // of the handlers run
    int r2_state;
  } cases[] = {
      {"B1", false, {"B1_ON"}, 0},
      {"R2", false, {"R2_ON"}, 1},  // selected, too
      {"L1", false, {"L1_CLICK"}, 0},
      {"L1", true, {"L1_DBLCLICK"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.double_click ? " double" : ""));
    FakeRuntime rt;
    FormDescription form = test_form();
    // F_START is not declared here, so the start event that create_form posts is dropped and the
    // first wait goes straight to the click.
    form.events = {"B1_ON", "R2_ON", "L1_CLICK", "L1_DBLCLICK"};
    std::vector<std::string> ran;
    std::map<std::string, Handler> handlers;
    for (const std::string& event : form.events) {
      // The event name is captured by copy because the handler runs long after this loop variable
      // is gone.
      handlers[event] = [&ran, event] { ran.push_back(event); };
    }
    rt.create_form(form, handlers);
    rt.user = {[&] { rt.click(c.control, c.double_click); }};
    EXPECT_EQ(run_events(rt), 0);
    EXPECT_EQ(ran, c.log);
    EXPECT_EQ(rt.option_state("R2"), c.r2_state);
  }
}

TEST(Runtime, AtMost64EventsWait) {
  FakeRuntime rt;
  int runs = 0;
  rt.create_form(test_form(), {{"F_START",
                                [&] {
                                  // F_START has left the queue before its handler runs, so all 64
                                  // places are free: of the 70 B1_ON posts the first 64 are kept
                                  // and the last 6 dropped without an error.
                                  for (int i = 0; i < 70; ++i) {
                                    rt.post("R1_ON");  // without a handler: takes no place
                                    rt.post("B1_ON");
                                  }
                                }},
                               {"B1_ON", [&] { ++runs; }}});
  EXPECT_EQ(run_events(rt), 0);
  EXPECT_EQ(runs, static_cast<int>(Runtime::kQueueLimit));
}

TEST(Runtime, HandlersNeverRunNested) {
  FakeRuntime rt;
  rt.create_form(test_form(),
                 {{"F_START",
                   [&] {
                     rt.log.push_back("start begins");
                     rt.post("B1_ON");
                     // Enough steps for three services, at the 256th, 512th and 768th. B1_ON is
                     // queued all the while, so this shows that servicing the window does not
                     // dispatch events.
                     for (int i = 0; i < 1000; ++i) rt.step("F", i);
                     try {
                       // The nested wait is refused before the queue is touched, so B1_ON is still
                       // there for the wait after this handler.
                       rt.wait_event();
                     } catch (const Error& e) {
                       rt.log.push_back("nested wait: error " + std::to_string(e.number()));
                     }
                     rt.log.push_back("start ends");
                     throw Error(63);
                   }},
                  {"B1_ON", [&] { rt.log.push_back("B1"); }}});
  // The Error passes through wait_event, and the running mark is cleared while the stack unwinds.
  // If it stayed set, the next wait would throw error 5 instead of running B1.
  EXPECT_THROW(rt.wait_event(), Error);
  // The failed handler does not count as running any more.
  rt.wait_event();
  EXPECT_EQ(rt.log, (std::vector<std::string>{"form F", "start begins", "nested wait: error 5",
                                              "start ends", "B1"}));
}

TEST(Runtime, ClosingDuringAHandlerEndsAtTheNextStep) {
  FakeRuntime rt;
  rt.create_form(test_form(), {{"F_START", [&] {
                                  rt.step("F", 1);
                                  // Only sets the closed flag; the handler goes on until its next
                                  // step. That step services at once, although just two steps have
                                  // been counted, and throws.
                                  rt.close_now();
                                  rt.log.push_back("statement 1");
                                  rt.step("F", 2);
                                  rt.log.push_back("statement 2");
                                }}});
  try {
    rt.wait_event();
    ADD_FAILURE() << "the handler ran to its end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_EQ(rt.log, (std::vector<std::string>{"form F", "statement 1"}));
  // A step stores its place before it services, so the line is that of the step that threw.
  EXPECT_EQ(rt.line(), 2);
  EXPECT_EQ(run_events(rt), 0);
}

// Forgets the stop a signal asked for and, on POSIX, the grace after which it would end the
// process itself, so that the test goes on.
void clear_stop() {
#ifndef _WIN32
  // A timer value of zero disarms the timer.
  const itimerval none{};
  ::setitimer(ITIMER_REAL, &none, nullptr);
#endif
  // Signal number 0 stands for no stop asked for.
  Runtime::request_stop(0);
}

TEST(Runtime, StopSignalsEndTheProgram) {
  struct Case {
    int signal_number;
    // The exit status is 128 plus the signal number: SIGINT is 2 and gives 130, SIGTERM is 15 and
    // gives 143.
    int code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  Runtime::install_signal_handlers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    FakeRuntime rt;
    rt.create_form(test_form(), {});
    ASSERT_FALSE(Runtime::stop_requested());
    // raise returns only after the signal handler has run, so the flag can be checked on the next
    // line.
    raise(c.signal_number);
    EXPECT_TRUE(Runtime::stop_requested());
    try {
      rt.step("F", 1);
      ADD_FAILURE() << "step went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.code, c.code);
    }
    // The stop is looked at before the queue and the user, so the wait ends with the signal's
    // status and not with the 0 of a closed form.
    EXPECT_EQ(run_events(rt), c.code);
    clear_stop();
  }
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}

TEST(Runtime, ServicesTheWindowAndFlushesWhileAHandlerRuns) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  int flushes = 0;
  rt.set_flush_hook([&] { ++flushes; });
  for (int i = 0; i < 255; ++i) rt.step("F", i);
  EXPECT_EQ(rt.services, 0);
  rt.step("F", 255);
  EXPECT_EQ(rt.services, 1);
  EXPECT_EQ(flushes, 1);  // nothing was flushed before
  for (int i = 0; i < 256; ++i) rt.step("F", i);
  EXPECT_EQ(rt.services, 2);
  EXPECT_EQ(flushes, 1);  // too soon
  // Time alone flushes nothing: the interval is checked only when a step services, so the second
  // flush comes with the 256th step after this sleep.
  std::this_thread::sleep_for(Runtime::kFlushInterval + std::chrono::milliseconds(10));
  for (int i = 0; i < 256; ++i) rt.step("F", i);
  EXPECT_EQ(rt.services, 3);
  EXPECT_EQ(flushes, 2);
}

// A step that stands for a batch of work services the window at once; after
// service_every_step() every step does, up to the handler's end, so that a close in a
// handler's last few steps ends it at the next one.
TEST(Runtime, StepsThatServiceTheWindowAtOnce) {
  FakeRuntime rt;
  std::vector<int> services;  // after each statement
  const auto statement = [&](int line) {
    rt.step("F", line);
    services.push_back(rt.services);
  };
  rt.create_form(test_form(), {{"F_START",
                                [&] {
                                  rt.serviced_step("F", 1);
                                  services.push_back(rt.services);
                                  statement(2);
                                  rt.service_every_step();
                                  statement(3);
                                  statement(4);
                                }},
                               {"B1_ON", [&] {
                                  statement(5);  // a new handler counts its steps again
                                  rt.close_now();
                                  statement(6);
                                }}});
  rt.wait_event();
  // Posted directly, not through the user list, so the next wait finds the event queued and does
  // not close the form.
  rt.click("B1");
  try {
    rt.wait_event();
    ADD_FAILURE() << "the handler ran to its end";
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(end.window_closed);
  }
  // Step 1 services, step 2 is only counted, steps 3 and 4 service again. Step 5 belongs to a new
  // handler, where the every-step mark is reset, so the count stays at 3. Step 6 throws before its
  // count is recorded, which leaves five entries.
  EXPECT_EQ(services, (std::vector<int>{1, 1, 2, 3, 3}));
  EXPECT_EQ(rt.line(), 6);
}

TEST(Runtime, FilesAreFlushedBeforeTheUserCanLook) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  // These four calls flush without looking at the flush interval, so each gives its own entry
  // although they follow at once on each other.
  rt.set_flush_hook([&] { rt.log.push_back("flush"); });
  rt.message_box("caption", "text");
  EXPECT_EQ(rt.file_open_dialog({.title = "title",
                                 .default_name = "*.def",
                                 .filter_description = "files",
                                 .pattern = "*.def"}),
            std::nullopt);
  rt.report_error(Error(63), "help");
  rt.finish(0);
  EXPECT_EQ(rt.log,
            (std::vector<std::string>{"form F", "flush", "message caption", "flush", "dialog title",
                                      "flush", "error 63 penmap.EXE", "flush", "close 0"}));
}

TEST(Runtime, AFailingFlushDoesNotHideTheErrorReport) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  // report_error and finish swallow this Error and go on to the window; message_box and
  // file_open_dialog would pass it to their caller.
  rt.set_flush_hook([] { throw Error(67); });
  rt.report_error(Error(63), "help");
  rt.finish(63);
  EXPECT_EQ(rt.log, (std::vector<std::string>{"form F", "error 63 penmap.EXE", "close 63"}));
}

// The report names the step it stopped at; its Help shows the program's explanation as it is.
TEST(Runtime, ErrorReportNamesModuleLineAndNumber) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  // A single step is too few to service the window; it is here to record the module and line that
  // the report reads.
  rt.step("MAINFORM", 13);
  const std::string help = std::string(messages::kKan) + "\r\n%file%";
  rt.report_error(Error(6), help);
  // "\r\nMAINFORM [13行]:エラー[6]"
  EXPECT_EQ(rt.error_text, messages::kReportOfLine13);
  EXPECT_EQ(rt.error_help, help);
  EXPECT_EQ(rt.log.back(), "error 6 penmap.EXE");
}

TEST(Runtime, UnknownControlNamesAreError5) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  // option_state looks the name up itself while the two setters go through get, so both paths to
  // the error are covered.
  const std::function<void()> calls[] = {
      [&] { rt.option_state("RADIO9"); },
      [&] { rt.set_option_state("RADIO9", 1); },
      [&] { rt.set_text("", "x"); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
}

TEST(Runtime, OptionButtonsAndTexts) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  rt.set_option_state("R3", 1);
  // The search goes back from R2 to the group start R1 and forward until B1, which starts the next
  // group.
  rt.select("R2");  // clears R1 only: R3 is in a group of its own
  EXPECT_EQ(rt.option_state("R2"), 1);
  EXPECT_EQ(rt.option_state("R3"), 1);
  rt.select("R1");
  EXPECT_EQ(rt.option_state("R1"), 1);
  EXPECT_EQ(rt.option_state("R2"), 0);
  rt.set_option_state("R2", 1);  // the program sets only the button it names
  EXPECT_EQ(rt.option_state("R1"), 1);
  EXPECT_EQ(rt.option_state("R2"), 1);
  rt.set_text("L1", messages::kConvert);
  EXPECT_EQ(rt.control_text("L1"), messages::kConvert);
  EXPECT_EQ(rt.log, (std::vector<std::string>{"form F", "check R3=1", "check R2=1",
                                              "text L1=" + std::string(messages::kConvert)}));
}

TEST(Runtime, TextAreaServices) {
  FakeRuntime rt;
  rt.create_form(test_form(), {});
  // With 20 rows, 14 rows from row 7 would need 21, and row 20 is one past the last. The other two
  // pairs fail on a negative first row and on a height of 0.
  for (auto [first, rows] : {std::pair{7, 14}, {-1, 3}, {0, 0}, {20, 1}}) {
    EXPECT_THROW(rt.set_output_window(first, rows), Error) << first << " " << rows;
  }
  rt.set_output_window(6, 14);
  rt.clear_text();
  // Each ### is a field three wide, filled from the right: 7 and 1 give "    7 --  1 ". The line
  // is left open, so the bar printed next lands in the same row.
  rt.print(util::format_using("  ### --### ", {7, 1}), false);
  rt.print("|", true);
  rt.print("next");
  // Rows are counted from the top of the whole area, not of the output window: the cleared window
  // starts printing at its first row, 6.
  EXPECT_EQ(rt.text_area().trimmed_row(6), "    7 --  1 |");
  EXPECT_EQ(rt.text_area().trimmed_row(7), "next");
}

}  // namespace
}  // namespace penmap::platform
