// The scripted back end: the user is a scenario of actions, the window a transcript of JSON
// Lines on an output stream. How tests and scripts drive the whole program.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"
#include "platform/headless/scenario.h"
#include "platform/runtime.h"

namespace penmap::platform {

class HeadlessRuntime : public Runtime {
 public:
  // files resolves and checks the paths chosen in file-open dialogs.
  HeadlessRuntime(std::vector<ScenarioAction> scenario, std::ostream& transcript,
                  FileService& files, std::string program_name = "penmap-headless");

  // The line that ended the run because it could not be taken (a choose or cancel with no
  // dialog open), if one did: the program ended then with kScenarioErrorStatus.
  const std::optional<ScenarioError>& scenario_error() const { return scenario_error_; }

 protected:
  void show_form(const FormDescription& form) override;
  void wait_for_user() override;
  void service_window() override;
  void show_message(std::string_view caption, std::string_view text) override;
  std::optional<std::string> show_file_dialog(const FileDialogRequest& request) override;
  void show_error(const ErrorReport& report) override;
  void control_changed(const Control& control, bool text_changed) override;
  void close_form(int exit_status) override;

 private:
  // Writes one transcript line and flushes it, so that a killed process leaves whole lines.
  void write(const std::string& json_object);
  void write_action(const ScenarioAction& action);
  void write_screen();
  void click(const std::string& name);
  // The full code page 932 path of a path the user typed, nullopt when it has none.
  std::optional<std::string> resolve(const std::string& utf8_path);
  bool is_existing_file(const std::string& full_path);

  std::vector<ScenarioAction> scenario_;
  std::size_t next_ = 0;
  std::optional<ScenarioError> scenario_error_;
  std::ostream& transcript_;
  FileService& files_;
};

}  // namespace penmap::platform
