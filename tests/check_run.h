// penmap-check run through the POSIX shell in a folder of its own, for the end-to-end tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace penmap::e2e {

struct CheckRun {
  int status = -1;
  std::vector<std::string> lines;  // standard output
};

// Runs a shell command in folder; its standard output, and its exit status.
inline CheckRun run_shell(const Folder& folder, const std::string& command) {
  const std::string full = "cd '" + folder.path() + "' && " + command;
  CheckRun run;
  FILE* out = ::popen(full.c_str(), "r");
  if (!out) return run;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  const int wait_status = ::pclose(out);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

// Runs penmap-check in folder with args; its standard error is dropped.
inline CheckRun run_check(const Folder& folder, const std::string& args) {
  return run_shell(folder, "exec '" PENMAP_CHECK_PATH "' " + args + " 2>/dev/null");
}

}  // namespace penmap::e2e
