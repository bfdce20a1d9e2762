// penmap-check --drawing held against the conversion run in this process, on the file-service
// fake, for folders a test cannot make at will on every system (a file held by another
// program, a read-only mark) and the other stops: the run stops with the number the report
// gives first, and where the report says the drawing stays as it is, it does.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/program.h"
#include "check/drawing.h"
#include "errors/steps.h"
#include "messages/help.h"
#include "platform/file_service_wrapper.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "platform/system.h"
#include "testing/faulty_file_service.h"

namespace penmap {
namespace {

namespace run_step = steps::on_convert;
namespace main_step = steps::start_program;
using load_step = steps::load_table::Step;
constexpr const char* load_module = steps::load_table::kModule;

// The fake with the read-only mark Windows keeps on the files named.
class MarkedFileService : public platform::FaultyFileService {
 public:
  using FaultyFileService::FaultyFileService;
  bool is_read_only(std::string_view name) override {
    return marked.contains(std::string(name)) || FaultyFileService::is_read_only(name);
  }
  std::set<std::string> marked;
};

TEST(CheckAgreement, EveryStopTheReportTellsIsWhereTheRunStops) {
  const std::string record = "/\t 1 2 3 4 1 7 0 0 5\r\n";
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;
    std::vector<std::string> denied = {}, marked = {};
    int status;  // the run's
    FileRole role;
    int step;
    std::string module = run_step::kModule;  // the routine the run stops in
    std::vector<std::string> folders = {};
    std::string drawing = std::string(kDrawingFile);  // as penmap-check is given it
    std::vector<std::string> held = {};  // files another process holds open; "." the run lock
  } cases[] = {
      {"clean",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       0,
       FileRole::kNone,
       0},
      {"a drawing held by another program",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {"kuv_temp.pt"},
       {},
       err::kAccessDenied,
       FileRole::kDrawing,
       run_step::kDrawing.opened},
      {"a header held by another program",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {"kuv_temp.txt"},
       {},
       err::kAccessDenied,
       FileRole::kHeader,
       run_step::kHeader.opened},
      {"a read-only drawing",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {"kuv_temp.pt"},
       err::kAccessDenied,
       FileRole::kDrawing,
       run_step::kRefusals},
      {"a read-only header",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {"kuv_temp.txt"},
       err::kAccessDenied,
       FileRole::kHeader,
       run_step::kRefusals},
      {"no drawing",
       {{"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kFileNotFound,
       FileRole::kDrawing,
       run_step::kDrawing.opened},
      {"a left-over working copy and a record that stops",
       {{"kuv_temp.pt", "/\t 1 2 3 4 1 7 0 0 40000\r\n"},
        {"kuv_temp.pt1", record},
        {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kFileExists,
       FileRole::kWorkingCopy,
       run_step::kRefusals},
      {"a record that stops",
       {{"kuv_temp.pt", record + "N\t a b 99999 c d  1\r\n"}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kOverflow,
       FileRole::kDrawing,
       run_step::kRecords},
      {"a drawing line too long, after a record",
       {{"kuv_temp.pt", record + std::string(40000, 'x') + "\r\n"}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kStringTooLong,
       FileRole::kDrawing,
       run_step::kRecords},
      {"a header line too long",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n" + std::string(40000, 'x') + "\r\n"}},
       {},
       {},
       err::kStringTooLong,
       FileRole::kHeader,
       run_step::kHeaderLines},
      {.name = "the run's drawing by another name, and no header",
       .files = {{"kuv_temp.pt", record}},
       .status = err::kFileNotFound,
       .role = FileRole::kHeader,
       .step = run_step::kHeader.opened,
       .drawing = "./kuv_temp.pt"},
      {.name = "another run in the folder, with its new file beside the drawing",
       .files = {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       .status = err::kFileExists,
       .role = FileRole::kOtherRun,
       .step = run_step::kRefusals,
       .held = {".", "kuv_temp.pt.penmap-0123456789abcdef.new"}},
      // Only a live run holds the run lock: a new file another program holds is left.
      {.name = "a new file another program holds beside the drawing",
       .files = {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       .status = 0,
       .role = FileRole::kNone,
       .step = 0,
       .held = {"kuv_temp.pt.penmap-0123456789abcdef.new"}},
      // The run removes it; the check leaves it.
      {.name = "a dead run's new file beside the header",
       .files = {{"kuv_temp.pt", record},
                 {"kuv_temp.txt", "h\r\n"},
                 {"kuv_temp.txt.penmap-0123456789abcdef.new", "half"}},
       .status = 0,
       .role = FileRole::kNone,
       .step = 0},
      // The start and the conversion's load of the table come before the conversion.
      {"the settings name a definition file that is missing",
       {{"Penmap.cfg", "missing.def\r\n1\r\n"}, {"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kFileNotFound,
       FileRole::kDefinition,
       static_cast<int>(load_step::kOpen),
       load_module},
      {"the settings name a folder",
       {{"Penmap.cfg", "sub\r\n1\r\n"}, {"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kAccessDenied,
       FileRole::kDefinition,
       static_cast<int>(load_step::kOpen),
       load_module,
       {"sub"}},
      {"a direction out of range stops every start",
       {{"Penmap.cfg", "mine.def\r\n99999\r\n"},
        {"kuv_temp.pt", record},
        {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kOverflow,
       FileRole::kSettings,
       main_step::kSettingsRead,
       main_step::kModule},
      {"a settings file that is a folder",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kAccessDenied,
       FileRole::kSettings,
       main_step::kSettingsMade,
       main_step::kModule,
       {"Penmap.cfg"}},
      {"a default file that is a folder",
       {{"kuv_temp.pt", record}, {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kAccessDenied,
       FileRole::kDefaultDefinition,
       main_step::kDefaultDefinition,
       main_step::kModule,
       {std::string(kDefaultDefFile)}},
      {"a definition file whose number overflows",
       {{"Penmap.cfg", "mine.def\r\n1\r\n"},
        {"mine.def", "7 1\r\n99999 2\r\n"},
        {"kuv_temp.pt", record},
        {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       err::kOverflow,
       FileRole::kDefinition,
       static_cast<int>(load_step::kLine),
       load_module},
      // The program ends with the message of a file without a pair: no error report.
      {"a definition file without a pair",
       {{"Penmap.cfg", "mine.def\r\n1\r\n"},
        {"mine.def", "! none\r\n"},
        {"kuv_temp.pt", record},
        {"kuv_temp.txt", "h\r\n"}},
       {},
       {},
       1,
       FileRole::kNone,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService memory;
    for (const auto& [name, bytes] : c.files) memory.set_bytes(name, bytes);
    for (const std::string& folder : c.folders) memory.add_folder(folder);
    std::vector<std::unique_ptr<platform::File>> held;
    std::unique_ptr<platform::FolderLock> other_run;
    for (const std::string& name : c.held) {
      if (name == ".") {
        other_run = memory.lock_folder_of(kDrawingFile);
      } else {
        held.push_back(memory.open(name, platform::OpenKind::kWriteNew));
      }
    }
    MarkedFileService fs(memory);
    for (const std::string& name : c.denied) fs.deny(name);
    fs.marked.insert(c.marked.begin(), c.marked.end());
    const auto before = memory.all_bytes();

    const check::DrawingReport report =
        check::check_drawing(fs, c.drawing, Direction::kColourToWidth, platform::this_system());
    EXPECT_EQ(memory.all_bytes(), before);  // the check writes nothing
    if (c.step == 0) {
      EXPECT_TRUE(report.stops.empty());
      EXPECT_EQ(report.exit_status() == 3 ? 0 : report.exit_status(), c.status);
    } else {
      ASSERT_FALSE(report.stops.empty());
      EXPECT_EQ(report.stops.front().error, c.status);
      EXPECT_EQ(report.stops.front().role, c.role);
      EXPECT_EQ(report.stops.front().module, c.module);
      EXPECT_EQ(report.stops.front().step, c.step);
      EXPECT_EQ(report.exit_status(), c.status);
      EXPECT_FALSE(report.stops.front().file.empty());
    }

    std::ostringstream transcript;
    platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, fs);
    EXPECT_EQ(run_penmap(rt, fs), c.status) << transcript.str();
    // The error report names the same step.
    if (c.step != 0) {
      EXPECT_NE(transcript.str().find(c.module + " [" + std::to_string(c.step) + "行]"),
                std::string::npos)
          << transcript.str();
      // And the same line of its file.
      if (const std::uint64_t line = report.stops.front().line; line != 0) {
        EXPECT_NE(transcript.str().find("（" + std::to_string(line) + " 行目）"), std::string::npos)
            << transcript.str();
      }
    }
    if (!report.drawing_converted()) {
      EXPECT_EQ(memory.bytes("kuv_temp.pt"), before.count("kuv_temp.pt")
                                                 ? std::optional(before.at("kuv_temp.pt"))
                                                 : std::nullopt);
    }
  }
}

// The Help of a stop tells the steps of the system it is asked for, as the run's report tells
// its own system's: the fix for LF-only line ends is a PowerShell line on Windows, sed on Linux.
TEST(CheckAgreement, TheHelpOfAStopTellsItsSystemsSteps) {
  platform::MemoryFileService fs;
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\n/ 1 2 3 4 5 7 6 7 9\n");
  fs.set_bytes("kuv_temp.txt", "h\r\n");
  const struct {
    platform::System system;
    std::string_view told, not_told;
  } cases[] = {
      {platform::System::kLinux, "sed -i", "powershell"},
      {platform::System::kWindows, "powershell -NoProfile", "sed -i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    const check::DrawingReport report =
        check::check_drawing(fs, kDrawingFile, Direction::kColourToWidth, c.system);
    ASSERT_FALSE(report.stops.empty());
    EXPECT_EQ(report.stops.front().error, err::kLineEnds);
    const std::string help = check::stop_help(report, report.stops.front());
    EXPECT_NE(help.find(c.told), std::string::npos) << help;
    EXPECT_EQ(help.find(c.not_told), std::string::npos) << help;
  }
}

// A stop whose cause the system told (an input/output error reading the drawing) is
// explained as the run explains it: a failing device, not the general words of its number.
TEST(CheckAgreement, TheHelpOfAStopTellsTheSystemsCause) {
  platform::MemoryFileService memory;
  memory.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  memory.set_bytes("kuv_temp.txt", "h\r\n");
  struct FailingDevice : platform::FileServiceWrapper {
    using FileServiceWrapper::FileServiceWrapper;
    std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
      if (name == kDrawingFile && kind == platform::OpenKind::kRead) {
        ErrorSubject subject;
        subject.cause = SystemCause::kDeviceFault;
        throw Error(err::kPastEnd, subject);
      }
      return FileServiceWrapper::open(name, kind);
    }
  } fs(memory);
  const check::DrawingReport report =
      check::check_drawing(fs, kDrawingFile, Direction::kColourToWidth, platform::System::kLinux);
  ASSERT_FALSE(report.stops.empty());
  EXPECT_EQ(report.stops.front().error, err::kPastEnd);
  const std::string help = check::stop_help(report, report.stops.front());
  const std::string_view device = messages::kWhatDevice.substr(sizeof "%file%");
  EXPECT_NE(help.find(device), std::string::npos) << help;
}

}  // namespace
}  // namespace penmap
