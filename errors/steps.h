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

// on_form_start, the form's start event.
namespace on_form_start {
inline constexpr const char* kModule = kFormModule;
inline constexpr int kOutputWindow = 1;  // the output window's rows set
inline constexpr int kClear = 2;         // the text area cleared
inline constexpr int kTable = 3;         // the settings' definition file's table loaded
inline constexpr int kLabel = 4;         // TEXT1 shows the file in effect
inline constexpr int kDirection = 5;     // the settings' direction's option button selected
}  // namespace on_form_start

// on_choose_definition_file, BUTTON2's handler.
namespace on_choose_definition_file {
inline constexpr const char* kModule = kFormModule;
inline constexpr int kDialog = 1;     // the file-open dialog
inline constexpr int kAnswer = 2;     // a cancelled dialog ends the handler
inline constexpr int kChoice = 3;     // the chosen file becomes the definition file
inline constexpr int kDirection = 4;  // the direction taken from the option buttons
inline constexpr int kSettings = 5;   // the settings stored
inline constexpr int kLabel = 6;      // TEXT1 shows the chosen file
inline constexpr int kTable = 7;      // its table loaded (TEXT1 shows a fallback's file)
inline constexpr int kClear = 8;      // the text area cleared
}  // namespace on_choose_definition_file

// on_show_pairs, BUTTON3's handler: the overview of the pairs in effect.
namespace on_show_pairs {
inline constexpr const char* kModule = kFormModule;
inline constexpr int kClear = 1;    // the text area cleared
inline constexpr int kHeader = 2;   // the overview's header printed
inline constexpr int kRow = 3;      // one row of pairs printed, once a row
inline constexpr int kMessage = 4;  // the message box that tells the overview
}  // namespace on_show_pairs

// on_convert, BUTTON1's handler: the conversion run.
namespace on_convert {
inline constexpr const char* kModule = kFormModule;

// The steps in which an exchange file is rewritten: opened, its new file made
// beside it, the new file closed to disk, then moved over it.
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
}  // namespace on_convert

}  // namespace penmap::steps
