// For the window tests of penmap.exe (Windows only): the real program started as a process
// of its own in a fresh folder, its window found and its controls clicked through Windows
// messages, its dialogs answered through the test seam (platform/win32/win32_runtime.h);
// the files of a folder, the dialogs of this process, the virtual display's screen.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_folder.h"

namespace penmap::platform::window_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long anything the tests wait for may take.
inline constexpr auto kPatience = 30s;

// The form's controls, by their place in its creation order.
inline constexpr int RADIO1 = 0, RADIO2 = 1, BUTTON1 = 2, BUTTON2 = 3, TEXT1 = 4, BUTTON3 = 5;

// The programs and the examples folder of this build.
fs::path penmap_exe();
fs::path examples_folder();

// Bytes of a file ("<missing>" when there is none), and a file of bytes.
std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& bytes);

// Code page 932 bytes of UTF-8 text, and back.
std::string sjis(const std::string& utf8);
std::string utf8_of_sjis(const std::string& bytes);

// The lines as the program writes a file: CR LF after each, the end-of-file byte at the end.
std::string crlf_file(const std::vector<std::string>& lines);

// A window's text (UTF-8) and class name.
std::string window_text(HWND hwnd);
std::string class_of(HWND hwnd);
// "left,top widthxheight".
std::string rect_text(const RECT& r);
RECT window_rect(HWND window);

// Every file of a folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder);
// The files of a folder as they were, told apart by name and size and first difference:
// big files are never printed whole (a failure message would diff them line by line).
::testing::AssertionResult same_contents(const std::map<std::string, std::string>& actual,
                                         const std::map<std::string, std::string>& expected);

// A fresh folder, removed with everything in it afterwards.
class Folder : public TempFolder {
 public:
  Folder() : TempFolder("penmap-window") {}
  fs::path operator/(const fs::path& name) const { return path() / name; }
  // A file of the examples folder, copied in.
  void copy_example(const char* name) const;
};

// The dialogs the test seam in folder has met so far, each as its fields.
std::vector<std::vector<std::string>> seam_dialogs(const fs::path& folder);

// How penmap.exe is started.
struct Start {
  std::vector<std::string> answers = {};  // the seam's answers to its dialogs, in order
  int show = -1;                // the window state to start it in (STARTUPINFO); -1: none given
  bool seam = true;             // without the seam its dialogs are the real ones
  std::wstring arguments = {};  // after the program's name, as on a command line
};

// One run of penmap.exe in a folder, with the seam's files in a folder beside it. Ended
// when it goes, should it still run.
class Penmap {
 public:
  explicit Penmap(const Folder& folder, Start start = {});
  ~Penmap();
  Penmap(const Penmap&) = delete;
  Penmap& operator=(const Penmap&) = delete;

  HWND form() const { return form_; }
  bool running() const;
  HWND control(int index) const;

  // Waits until the program waits for the user for at least the n-th time; returns the
  // count, or 0 when it did not come.
  unsigned wait_idle(unsigned n = 1) const;
  // Clicks a control and waits until its handler has run.
  void click(int index) const;
  bool checked(int index) const;
  // The exit status, once the program has ended by itself.
  std::optional<DWORD> exit_status() const;
  // The user closes the window; the exit status once the program has ended.
  std::optional<DWORD> close() const;
  // Row r of the text area as last written by the seam, in UTF-8, without trailing blanks.
  std::string row(int r) const;
  // The dialogs met so far, each as its fields.
  std::vector<std::vector<std::string>> dialogs() const { return seam_dialogs(seam_.path()); }
  // Clicks a control whose handler brings up a modal dialog; returns the dialog once it is
  // up (nullptr when none came) and in waits the event waits begun before the click.
  HWND click_into_dialog(int index, unsigned* waits) const;
  // The modal dialog the form owns, once it is up; nullptr when none came.
  HWND owned_dialog() const;
  // The same for a dialog of the program that owner owns (a report's Help).
  HWND dialog_owned_by(HWND owner) const;
  RECT client_rect() const;
  // A control's rectangle in the form's client area.
  RECT control_rect(int index) const;
  // The text area's cell width and row height, which follow the form's DPI; with glyphs,
  // what the text font's half-width characters take.
  std::pair<int, int> text_cell(bool glyphs = false) const;

 private:
  Folder seam_;
  PROCESS_INFORMATION process_{};
  HWND form_ = nullptr;
};

// What penmap-headless.exe leaves in a folder with the sample drawing for the scenario.
std::map<std::string, std::string> headless_result(const std::string& scenario);

// A message box of this process with the caption, owned by owner when one is given, once it
// is up; nullptr when none came.
HWND message_box_of_this_process(const std::wstring& caption, HWND owner = nullptr);
// The longest text of a message box's static controls: its message.
std::string message_text(HWND box);
// The user presses a button of a message box (posted: the box's answer may be modal).
void press(HWND box, int button);

// The virtual display's screen, as Xvfb keeps it in the XWD file PENMAP_SCREEN_XWD names.
class Screen {
 public:
  // nullopt when there is no such file or it is not a 32-bit screen.
  static std::optional<Screen> take();
  // Counts the white and the dark pixels of a screen rectangle, every second one.
  std::pair<int, int> white_and_dark(const RECT& r) const;

 private:
  std::uint32_t field(int i) const;
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;

  std::string data_;
  std::uint32_t header_size_ = 0, width_ = 0, height_ = 0, bits_ = 0, bytes_per_line_ = 0;
  std::uint32_t masks_[3] = {};
  std::size_t start_ = 0;
  bool little_ = true;
};

// Wine's screen DPI for the processes started while it lives; back to 96 afterwards.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi) { set(dpi); }
  ~ScreenDpi() { set(96); }
  ScreenDpi(const ScreenDpi&) = delete;
  ScreenDpi& operator=(const ScreenDpi&) = delete;

 private:
  static void set(DWORD dpi);
};

}  // namespace penmap::platform::window_test
