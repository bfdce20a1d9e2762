// penmap-headless [SCENARIO]: the program on the scripted run-time, for tests and scripts.
// --version and --help are told before anything else runs.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/program.h"
#include "app/start_options.h"
#include "messages/command_line.h"
#include "platform/console.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"

// Status 2 marks a failure met before the program starts: too many arguments, a scenario that
// cannot be read or parsed, or help text that could not be written. Past that point the status is
// the one run_penmap returns.
int main(int argc, char** argv) {
  if (const std::optional<std::string> text =
          penmap::asked_text(argc, argv, "penmap-headless", penmap::messages::kHeadlessHelpUtf8)) {
    return penmap::platform::write_console_text(*text) ? 0 : 2;
  }
  if (argc > 2) {
    std::cerr << "usage: penmap-headless [SCENARIO]\n";
    return 2;
  }
  // The scenario and the transcript are bytes, not text of the console.
  penmap::platform::use_binary_standard_streams();
  std::string text;
  // No argument and "-" mean the same: the scenario is read from standard input to its end before
  // the run begins.
  const std::string source = argc == 2 ? argv[1] : "-";
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
      std::cerr << "penmap-headless: cannot read scenario " << source << "\n";
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Parsed whole before the file service is made, so a malformed scenario ends here with no
  // working file touched.
  std::vector<penmap::platform::ScenarioAction> scenario;
  try {
    scenario = penmap::platform::parse_scenario(text);
  } catch (const penmap::platform::ScenarioError& e) {
    std::cerr << "penmap-headless: " << source << ": " << e.what() << "\n";
    return 2;
  }
  // Declared before the run-time, which is handed a reference to it, and so destroyed after it.
  auto files = penmap::platform::make_system_file_service();
  penmap::platform::HeadlessRuntime runtime(std::move(scenario), std::cout, *files);
  penmap::platform::Runtime::install_signal_handlers();
  const int status = penmap::run_penmap(runtime, *files);
  // A scenario error found during the run is only told on standard error; the status stays the
  // run's own.
  if (const auto& error = runtime.scenario_error()) {
    std::cerr << "penmap-headless: " << source << ": " << error->what() << "\n";
  }
  return status;
}
