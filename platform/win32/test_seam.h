// The test seam, which ships in penmap.exe: all of it is in this file and its source.
//
// When the environment variable PENMAP_TEST_SEAM names a folder, the back end shows no
// modal dialog: it writes one line per dialog, fully set up, to <folder>\dialogs.txt and
// takes the user's answer from line n of <folder>\answers.txt (n counting the answers
// taken from 0): "ok" for a message box, "cancel" or "choose<TAB>PATH" for the file-open
// dialog; with no such line a message box gets OK and a file dialog Cancel. The error
// report may also be answered "help", the user's press of its Help button: the explanation,
// when there is one, is met as the Help's window, owned by the report (which takes the next
// answer, "ok" for its close), and the report then takes the answer after it. Each time the
// program waits for the user it writes the text area to <folder>\text.txt (20 rows of code
// page 932 bytes, each ended by CR LF). Lines are UTF-8, fields separated by a tab, a tab,
// CR, LF or backslash inside a field written as \t, \r, \n, \\.
//   message <TAB> caption <TAB> text <TAB> MB_ flags (hex) <TAB> owned by the form (1/0)
//   help <TAB> caption <TAB> text <TAB> the command its copy button copies <TAB> owned
//        by the report (1/0)
//   file <TAB> title <TAB> filter (NULs as |) <TAB> name box <TAB> start folder
//        <TAB> OFN_ flags (hex) <TAB> owned by the form (1/0)
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <commdlg.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_area.h"
#include "platform/win32/help_window.h"

namespace penmap::platform {

class TestSeam {
 public:
  // The seam of this process; nullopt when PENMAP_TEST_SEAM names no folder.
  static std::optional<TestSeam> from_environment();

  // Records a message box; returns the user's answer ("" when there is none).
  std::string message(std::wstring_view caption, std::wstring_view text, UINT flags, bool owned);
  // Records the Help's window; returns the user's answer.
  std::string help(const HelpWindowText& help, bool owned);
  // Records the file-open dialog and answers it: true when a file was chosen, its path
  // then in ofn.lpstrFile and the current directory moved to its folder, as the dialog may.
  bool open_file(OPENFILENAMEW& ofn, bool owned);
  void write_text(const TextArea& area) const;
  // The user's next answer to the dialog that is open.
  std::string answer();

 private:
  explicit TestSeam(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // The user's answer to the next dialog, after recording it.
  std::string meet(const std::string& record);

  std::filesystem::path folder_;
  int answers_ = 0;  // answers taken
};

}  // namespace penmap::platform
