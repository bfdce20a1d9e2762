// The arguments as the user typed them, from the wide command line. In a file of its own:
// CommandLineToArgvW is shell32's, and a program that links it loads shell32 and with it
// user32 and gdi32 at every start (tens of milliseconds under Wine), so only the program
// that reads its arguments this way links it.
#include <windows.h>  // before the other Windows headers, which need its types

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/win32/wide.h"

namespace penmap::platform {

std::vector<std::optional<std::string>> program_arguments(int, char**) {
  std::vector<std::optional<std::string>> arguments;
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!wide) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(cp932_of_wide(wide.get()[i]));
  return arguments;
}

}  // namespace penmap::platform
