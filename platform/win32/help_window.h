// The error report's Help in a window of its own, modal to the report: the explanation in
// a read-only edit, whose text the user can select and copy, in a fixed-width font in which
// each command stands on a line of its own; a button copies the first command, one the whole
// text, to the clipboard. Sized to its text at the window's DPI, inside the work area.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/fonts.h"

namespace penmap::platform {

// The controls of the Help's window, for the tests; its Close button is IDOK.
inline constexpr int kHelpTextId = 100, kCopyCommandsId = 101, kCopyAllId = 102;

// UTF-16 texts as the user reads them; lines end with CR LF.
struct HelpWindowText {
  std::wstring caption, text;
  std::wstring commands;  // the command the copy button copies; empty when none
};

// Shows help until the user closes it or a stop is asked for. REQUIRES: owner is the
// window it is modal to (the report), or nullptr.
void show_help_window(HWND owner, const HelpWindowText& help);

// The Help's font at dpi: fixed-width, with the Japanese characters.
UniqueFont make_help_font(int dpi);

// Puts text on the clipboard as Unicode text; false when the clipboard could not be taken.
bool put_on_clipboard(HWND owner, const std::wstring& text);

}  // namespace penmap::platform
