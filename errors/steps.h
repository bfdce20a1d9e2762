// The steps the error report names ("MAINFORM [8行]"): where a routine of the program was
// when an error stopped it. The read-mes and the Help's readers quote them, and
// penmap-check's stops name the conversion run's own, so each is numbered here once, each
// routine's in a namespace of its own: the form's handlers all report under the form's
// module "MAINFORM", each numbering its steps from 1.
#pragma once

namespace penmap::steps {

// start_program, the start (module "MAIN"). Only the steps that can fail are told: the
// settings' values before any is read (1) and the settings file's close (6) cannot.
namespace start_program {
inline constexpr const char* kModule = "MAIN";
inline constexpr int kDefaultDefinition = 2;  // the default definition file written
inline constexpr int kSettingsMade = 3;       // a missing settings file made
inline constexpr int kSettingsOpened = 4;     // the settings file opened
inline constexpr int kSettingsRead = 5;       // its lines read, or an empty one stored, and closed
}  // namespace start_program

// load_table, the conversion tables loaded from a definition file (module "GETBJ"). The
// loader tells kOpen's file and kCount to kClose; load_table itself tells kOpen and kNoPair.
namespace load_table {
inline constexpr const char* kModule = "GETBJ";
enum class Step {
  kOpen = 2,    // the definition file is opened
  kCount = 3,   // row_count starts again at 0
  kLine = 4,    // one line is read and stored
  kClose = 5,   // the file is closed
  kNoPair = 6,  // the file gave no pair: the message, then the program's end
};
}  // namespace load_table

// The form's module, which every handler of the form reports under.
inline constexpr const char* kFormModule = "MAINFORM";

// on_choose_definition_file, BUTTON2's handler. Only the step that can fail is told: the
// dialog (1), its answer (2), the choice (3), the direction (4), the label (6), the load (7,
// told as GETBJ's own) and the clearing of the text area (8) cannot. The form's start and
// the overview (BUTTON3) tell none: nothing in them can fail but the load.
namespace on_choose_definition_file {
inline constexpr const char* kModule = kFormModule;
inline constexpr int kSettings = 5;  // the settings stored
}  // namespace on_choose_definition_file

// on_convert, BUTTON1's handler: the conversion run.
namespace on_convert {
inline constexpr const char* kModule = kFormModule;

// The steps in which an exchange file is rewritten: opened, its new file made
// beside it, the new file closed to disk, then moved over it.
struct Rewrite {
  int opened, new_file, written, replaced;
};

// In the order the run goes through them. Only the steps that can fail are told: taking the
// direction (1), the load of the chosen table (2, told as GETBJ's own), the header's part
// beginning (9), the files done (16) and the end (17) cannot.
// Read-only files, working copies, a live run, line ends that would be lost.
inline constexpr int kRefusals = 3;
inline constexpr Rewrite kDrawing{.opened = 4, .new_file = 5, .written = 7, .replaced = 8};
inline constexpr int kRecords = 6;    // the record loop, between the drawing's 5 and 7
inline constexpr int kSettings = 18;  // the settings stored, before the drawing's move
inline constexpr Rewrite kHeader{.opened = 10, .new_file = 11, .written = 14, .replaced = 15};
inline constexpr int kHeaderFirstLine = 12;  // its first line read, "hd" written
inline constexpr int kHeaderLines = 13;      // its other lines copied
}  // namespace on_convert

}  // namespace penmap::steps
