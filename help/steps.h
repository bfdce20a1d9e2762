// The steps the error report names ("MAINFORM [8行]"): where a routine of the program was
// when an error stopped it. The read-mes and the Help's readers quote them, and
// penmap-check's stops name the conversion run's own, so each is numbered here once.
#pragma once

namespace penmap::help {

// on_convert, the conversion run (module "MAINFORM").
namespace run_step {
inline constexpr const char* kModule = "MAINFORM";

// The steps in which an exchange file is rewritten: opened as file 1, its new file made
// beside it as file 2, the new file closed to disk, then moved over it.
struct Rewrite {
  int opened, new_file, written, replaced;
};

// In the order the run goes through them.
inline constexpr int kDirection = 1;  // the direction taken from the option buttons
inline constexpr int kTable = 2;      // the chosen definition file's table loaded
// Read-only files, working copies, a live run, line ends that would be lost.
inline constexpr int kRefusals = 3;
inline constexpr Rewrite kDrawing{.opened = 4, .new_file = 5, .written = 7, .replaced = 8};
inline constexpr int kRecords = 6;       // the record loop, between the drawing's 5 and 7
inline constexpr int kSettings = 18;     // the settings stored, before the drawing's move
inline constexpr int kHeaderBegins = 9;  // the header's part begins
inline constexpr Rewrite kHeader{.opened = 10, .new_file = 11, .written = 14, .replaced = 15};
inline constexpr int kHeaderFirstLine = 12;  // its first line read, "hd" written
inline constexpr int kHeaderLines = 13;      // its other lines copied
inline constexpr int kFilesDone = 16;        // no file is worked on any more
inline constexpr int kEnd = 17;              // the program ends
}  // namespace run_step

// MAIN, the start (module "MAIN"). Only the steps that can fail are told: the settings'
// values before any is read (1) and the settings file's close (6) cannot.
namespace main_step {
inline constexpr const char* kModule = "MAIN";
inline constexpr int kDefaultDefinition = 2;  // the default definition file written
inline constexpr int kSettingsMade = 3;       // a missing settings file made
inline constexpr int kSettingsOpened = 4;     // the settings file opened
inline constexpr int kSettingsRead = 5;       // its lines read, or an empty one stored, and closed
}  // namespace main_step

}  // namespace penmap::help
