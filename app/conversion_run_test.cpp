// The conversion run on the file-service fake: the order of its file operations, which no
// end-to-end test can see (the flushes to disk) or which must not happen at all, and what
// every ending leaves in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/run_states_testing.h"
#include "errors/steps.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"

namespace penmap {
namespace {

namespace run_step = steps::on_convert;
using Folder = std::map<std::string, std::string>;

// Files in memory with the faults of a folder the run meets: a hook before an open, a
// remove and a replace may change the files or raise, and names may bear a read-only mark.
class FaultyFolder : public platform::MemoryFileService {
 public:
  std::function<void(std::string_view name, platform::OpenKind kind)> before_open;
  std::function<void(std::string_view from, std::string_view to)> before_replace;
  std::set<std::string, std::less<>> read_only;

  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    if (before_open) before_open(without_unique_part(std::string(name)), kind);
    return MemoryFileService::open(name, kind);
  }
  void replace(std::string_view from, std::string_view to) override {
    if (before_replace) before_replace(without_unique_part(std::string(from)), to);
    MemoryFileService::replace(from, to);
  }
  bool is_read_only(std::string_view name) override { return read_only.contains(name); }
};

struct Ended {
  int status;
  help::ExchangeFiles told;
  std::string error_file;
  int step = 0;
  std::vector<std::string> calls;   // from the first that touches an exchange file on
  FileRole role = FileRole::kNone;  // of the file the report names
  std::string transcript;
};

// Runs the program on fs with scenario (one click of BUTTON1 unless told).
// arm: what the test sets on the logged service before the run.
Ended convert_on(FaultyFolder& fs, const std::string& scenario = "click BUTTON1\n",
                 const std::function<void(platform::FaultyFileService&)>& arm = {}) {
  platform::FaultyFileService logged(fs);
  if (arm) arm(logged);
  std::ostringstream transcript;
  platform::HeadlessRuntime rt(platform::parse_scenario(scenario), transcript, logged);
  Program p(rt, logged);
  const int status = run_penmap(p);
  std::vector<std::string> calls;
  bool started = false;
  for (const std::string& call : logged.calls()) {
    started = started || call.find("kuv_temp") != std::string::npos;
    if (started) calls.push_back(without_unique_part(call));
  }
  // The step the report names: "MAINFORM [N行]".
  static const std::regex kStep("MAINFORM \\[([0-9]+)行\\]");
  std::smatch step;
  const std::string report = transcript.str();
  const ErrorSubject subject = p.failure ? p.failure->subject() : ErrorSubject{};
  return {status,       p.report.exchange,
          subject.file, std::regex_search(report, step, kStep) ? std::stoi(step[1]) : 0,
          calls,        subject.role,
          report};
}

const char* const kDrawing = "/ 1 2 3 4 5 7 6 7 9\r\n";
const char* const kConverted = "/\t 1 2 3 4 5 7 6 7 1\r\n\x1a";
const char* const kConvertedBack = "/\t 1 2 3 4 5 4 6 7 9\r\n\x1a";  // by width, table 4 9
const char* const kHeader = "h\r\nscale\r\n";
const char* const kHeaderConverted = "hd\r\nscale\r\n\x1a";
const char* const kSettings = "mine.def\r\n 1 \r\n\x1a";
// The same settings as a user may type them: the run stores them anew, in its own form.
const char* const kSettingsTyped = "mine.def\r\n1\r\n\x1a";

// A folder as a user's machine holds it before a conversion: the exchange files, a
// definition file and its settings, and the default definition file as every start writes it.
void put_folder(FaultyFolder& fs) {
  fs.set_bytes("kuv_temp.pt", kDrawing);
  fs.set_bytes("kuv_temp.txt", kHeader);
  fs.set_bytes("mine.def", "7 1\r\n4 9\r\n");
  fs.set_bytes("Penmap.cfg", kSettings);
}

// The folder after a run, without the default definition file every start writes.
Folder after(const FaultyFolder& fs) {
  Folder files = fs.all_bytes();
  files.erase(std::string(kDefaultDefFile));
  return files;
}

Folder with(Folder files, const Folder& changes) {
  for (const auto& [name, bytes] : changes) files[name] = bytes;
  return files;
}

Folder before_run() {
  FaultyFolder fs;
  put_folder(fs);
  return after(fs);
}

TEST(ConversionRunFiles, EachFileIsWrittenBesideItselfAndMovedOverItsName) {
  // Settings the run stores anew, and settings already in the bytes the run would store,
  // which it only reads.
  for (const char* settings : {kSettingsTyped, kSettings}) {
    SCOPED_TRACE(settings);
    FaultyFolder fs;
    put_folder(fs);
    fs.set_bytes("Penmap.cfg", settings);
    const Ended end = convert_on(fs);
    ASSERT_EQ(end.status, 0);
    // The look at both files' line ends, then each file's calls to write it as a whole, the
    // settings' before the drawing changes.
    std::vector<std::string> expected{"open kuv_temp.pt read", "open kuv_temp.txt read",
                                      "open kuv_temp.pt read"};
    const auto drawing = whole_write_calls("kuv_temp.pt");
    expected.insert(expected.end(), drawing.begin(), drawing.begin() + 3);
    expected.push_back("open Penmap.cfg read");
    if (settings == kSettingsTyped) {
      expected.push_back("open Penmap.cfg read-write");
      for (const std::string& call : whole_write_calls("Penmap.cfg")) expected.push_back(call);
    }
    expected.insert(expected.end(), drawing.begin() + 3, drawing.end());
    expected.push_back("open kuv_temp.txt read");
    for (const std::string& call : whole_write_calls("kuv_temp.txt")) expected.push_back(call);
    EXPECT_EQ(end.calls, expected);
    EXPECT_EQ(after(fs), with(before_run(), {{"kuv_temp.pt", kConverted},
                                             {"kuv_temp.txt", kHeaderConverted},
                                             {"Penmap.cfg", kSettings}}));
  }
}

// What stands in the folder before the run and is not the run's to remove: a working copy
// of an earlier version, another run that holds the folder's run lock. Each stops the run
// with 64 before it changes anything; a new file no one holds is a dead run's and goes; one
// that another program holds is left and does not stop the run (only a live run holds the
// run lock); a file of another name is never touched.
TEST(ConversionRunFiles, WhatStandsInTheFolderBeforeTheRun) {
  const std::string held = "kuv_temp.pt.penmap-0123456789abcdef.new";
  const std::string dead = "kuv_temp.txt.penmap-fedcba9876543210.new";
  struct Case {
    const char* what;
    std::string name;  // "" for none
    bool held;
    bool other_run;
    int status;
    std::string error_file;
  } cases[] = {
      {"the drawing's working copy", "kuv_temp.pt1", false, false, 64, "kuv_temp.pt1"},
      {"the header's working copy", "kuv_temp.tmp", false, false, 64, "kuv_temp.tmp"},
      {"another run in the folder", "", false, true, 64, "kuv_temp.pt"},
      {"another run, and its new file", held, true, true, 64, "kuv_temp.pt"},
      {"a new file another program holds", held, true, false, 0, ""},
      {"a dead run's new file", dead, false, false, 0, ""},
      {"a user's file of a name like it", "kuv_temp.pt.penmap-0123456789ABCDEF.new", false, false,
       0, ""},
      {"a user's file of the settings' old new name", "Penmap.cfg.new", false, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFolder fs;
    put_folder(fs);
    if (!c.name.empty()) fs.set_bytes(c.name, "not the run's");
    std::unique_ptr<platform::File> holder;
    if (c.held) holder = fs.open(c.name, platform::OpenKind::kReadWrite);
    std::unique_ptr<platform::FolderLock> other_run;
    if (c.other_run) other_run = fs.lock_folder_of("kuv_temp.pt");
    const Folder before = after(fs);
    const Ended end = convert_on(fs);
    EXPECT_EQ(end.status, c.status);
    if (c.status == 64) {
      EXPECT_EQ(end.step, run_step::kRefusals);
      EXPECT_EQ(end.error_file, c.error_file);
      EXPECT_EQ(after(fs), before);
      // Nothing was opened, written or moved.
      EXPECT_TRUE(end.calls.empty()) << ::testing::PrintToString(end.calls);
    } else if (c.name == dead) {
      Folder converted =
          with(before, {{"kuv_temp.pt", kConverted}, {"kuv_temp.txt", kHeaderConverted}});
      converted.erase(dead);
      EXPECT_EQ(after(fs), converted);
    } else {
      EXPECT_EQ(after(fs),
                with(before, {{"kuv_temp.pt", kConverted}, {"kuv_temp.txt", kHeaderConverted}}));
    }
  }
}

// A fault that puts another file with bytes under file's name (another program's new
// export, a delete when bytes is nullopt) as the run opens the file opened.
std::function<void(FaultyFolder&)> replaced_when(const std::string& opened, const std::string& file,
                                                 const std::optional<std::string>& bytes) {
  return [=](FaultyFolder& fs) {
    fs.before_open = [=, &fs](std::string_view name, platform::OpenKind) {
      if (name != opened) return;
      fs.remove(file);
      if (bytes) fs.set_bytes(file, *bytes);
    };
  };
}

// fault, in a folder whose settings the run stores anew: it writes their new file.
std::function<void(FaultyFolder&)> settings_stored(
    const std::function<void(FaultyFolder&)>& fault) {
  return [=](FaultyFolder& fs) {
    fs.set_bytes("Penmap.cfg", kSettingsTyped);
    fault(fs);
  };
}

// A conversion over the folder put_folder makes, with fault.
Ended convert_with(FaultyFolder& fs, const std::function<void(FaultyFolder&)>& fault) {
  put_folder(fs);
  fault(fs);
  return convert_on(fs);
}

// Every stop leaves each exchange file whole under its name, as it was or converted, and no
// file of the run's own; the settings name the direction the drawing was converted in from
// the moment it is converted.
TEST(ConversionRunFiles, EveryStopLeavesWholeFilesAndNoNewFile) {
  const Folder before = before_run();
  struct Case {
    const char* what;
    std::function<void(FaultyFolder&)> fault;
    int status, step;
    help::ExchangeFiles told;
    Folder changes;  // what the folder holds afterwards, against before
  } cases[] = {
      {"a record out of range",
       [](FaultyFolder& fs) { fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 99999\r\n"); },
       6,
       run_step::kRecords,
       help::ExchangeFiles::kUnchanged,
       {{"kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 99999\r\n"}}},
      {"the settings cannot be stored",
       settings_stored([](FaultyFolder& fs) {
         fs.before_replace = [](std::string_view from, std::string_view) {
           if (from == "Penmap.cfg.penmap-*.new") throw Error(err::kAccessDenied);
         };
       }),
       75,
       run_step::kSettings,
       help::ExchangeFiles::kUnchanged,
       {{"Penmap.cfg", kSettingsTyped}}},
      {"the drawing deleted meanwhile",
       settings_stored(replaced_when("Penmap.cfg.penmap-*.new", "kuv_temp.pt", std::nullopt)),
       63,
       run_step::kDrawing.replaced,
       help::ExchangeFiles::kUnchanged,
       {{"Penmap.cfg", kSettings}}},
      {"the drawing exported anew meanwhile",
       settings_stored(replaced_when("Penmap.cfg.penmap-*.new", "kuv_temp.pt", "new export\r\n")),
       75,
       run_step::kDrawing.replaced,
       help::ExchangeFiles::kUnchanged,
       {{"Penmap.cfg", kSettings}, {"kuv_temp.pt", "new export\r\n"}}},
      {"the header rewritten meanwhile",
       replaced_when("kuv_temp.txt.penmap-*.new", "kuv_temp.txt", "h2\r\n"),
       75,
       run_step::kHeader.replaced,
       help::ExchangeFiles::kDrawingConverted,
       {{"kuv_temp.pt", kConverted}, {"kuv_temp.txt", "h2\r\n"}}},
      {"no header",
       [](FaultyFolder& fs) { fs.remove("kuv_temp.txt"); },
       63,
       run_step::kHeader.opened,
       help::ExchangeFiles::kDrawingConverted,
       {{"kuv_temp.pt", kConverted}}},
      {"an empty header",
       [](FaultyFolder& fs) { fs.set_bytes("kuv_temp.txt", ""); },
       54,
       run_step::kHeaderFirstLine,
       help::ExchangeFiles::kDrawingConverted,
       {{"kuv_temp.pt", kConverted}, {"kuv_temp.txt", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFolder fs;
    const Ended end = convert_with(fs, c.fault);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.step, c.step);
    EXPECT_EQ(end.told, c.told);
    Folder expected = with(before, c.changes);
    if (c.what == std::string("no header")) expected.erase("kuv_temp.txt");
    if (c.what == std::string("the drawing deleted meanwhile")) expected.erase("kuv_temp.pt");
    EXPECT_EQ(after(fs), expected);
  }
}

// A run that changed the direction and stopped once the drawing was converted: the next
// start shows that direction, and the next conversion leaves the drawing as the first one
// converted it and converts the header.
TEST(ConversionRunFiles, DirectionChangedThenStoppedConvertsOnce) {
  FaultyFolder fs;
  put_folder(fs);
  fs.set_bytes("kuv_temp.txt", "");
  const Ended first = convert_on(fs, "select RADIO2\nclick BUTTON1\n");
  EXPECT_EQ(first.status, 54);
  EXPECT_EQ(fs.bytes("Penmap.cfg"), "mine.def\r\n 2 \r\n\x1a");
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), kConvertedBack);
  fs.set_bytes("kuv_temp.txt", kHeader);
  const Ended second = convert_on(fs);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(after(fs), with(before_run(), {{"kuv_temp.pt", kConvertedBack},
                                           {"kuv_temp.txt", kHeaderConverted},
                                           {"Penmap.cfg", "mine.def\r\n 2 \r\n\x1a"}}));
}

// A read-only exchange file, which Windows would neither delete nor replace at the end, is
// refused before anything is written, and the report names it.
TEST(ConversionRunFiles, ReadOnlyExchangeFileIsRefusedFirst) {
  for (const char* file : {"kuv_temp.pt", "kuv_temp.txt"}) {
    SCOPED_TRACE(file);
    FaultyFolder fs;
    put_folder(fs);
    fs.read_only.insert(file);
    const Ended end = convert_on(fs);
    EXPECT_EQ(end.status, 75);
    EXPECT_EQ(end.error_file, file);
    // The Help tells how to clear the mark.
    EXPECT_NE(end.transcript.find("に読み取り専用の属性が付いています"), std::string::npos)
        << end.transcript;
    EXPECT_EQ(end.calls, std::vector<std::string>{});
    EXPECT_EQ(after(fs), before_run());
  }
}

// The definition file could be read at the start but not at the conversion: the run stops
// with the open's error before any exchange file is touched, the report names the file and
// the settings keep it.
TEST(ConversionRunFiles, DefinitionFileUnreadableAtTheConversion) {
  FaultyFolder fs;
  put_folder(fs);
  int opens = 0;
  fs.before_open = [&](std::string_view name, platform::OpenKind) {
    if (name == "mine.def" && ++opens > 1) throw Error(err::kAccessDenied);
  };
  const Ended end = convert_on(fs);
  EXPECT_EQ(end.status, 75);
  EXPECT_EQ(end.error_file, "mine.def");
  EXPECT_EQ(end.calls, std::vector<std::string>{});
  EXPECT_EQ(after(fs), before_run());
}

// The error report names the file the failing step works on, in the role the Help advises
// on: the exchange file being rewritten, or one another program changed meanwhile.
TEST(ConversionRunFiles, ErrorReportNamesTheFileOfTheStep) {
  const auto refused = [](const std::string& new_file) {
    return [=](FaultyFolder& fs) {
      fs.before_open = [=](std::string_view name, platform::OpenKind) {
        if (name == new_file) throw Error(err::kAccessDenied);
      };
    };
  };
  struct Case {
    const char* what;
    std::function<void(FaultyFolder&)> fault;
    int status, step;
    std::string file;
    FileRole role;
  } cases[] = {
      {.what = "the drawing's new file refused",
       .fault = refused("kuv_temp.pt.penmap-*.new"),
       .status = 75,
       .step = run_step::kDrawing.new_file,
       .file = "kuv_temp.pt",
       .role = FileRole::kDrawing},
      {.what = "no header",
       .fault = [](FaultyFolder& fs) { fs.remove("kuv_temp.txt"); },
       .status = 63,
       .step = run_step::kHeader.opened,
       .file = "kuv_temp.txt",
       .role = FileRole::kHeader},
      {.what = "the header's new file refused",
       .fault = refused("kuv_temp.txt.penmap-*.new"),
       .status = 75,
       .step = run_step::kHeader.new_file,
       .file = "kuv_temp.txt",
       .role = FileRole::kHeader},
      {.what = "the drawing exported anew meanwhile",
       .fault = settings_stored(
           replaced_when("Penmap.cfg.penmap-*.new", "kuv_temp.pt", "new export\r\n")),
       .status = 75,
       .step = run_step::kDrawing.replaced,
       .file = "kuv_temp.pt",
       .role = FileRole::kChanged},
      {.what = "the header's move refused",
       .fault =
           [](FaultyFolder& fs) {
             fs.before_replace = [](std::string_view from, std::string_view) {
               if (from == "kuv_temp.txt.penmap-*.new") throw Error(err::kAccessDenied);
             };
           },
       .status = 75,
       .step = run_step::kHeader.replaced,
       .file = "kuv_temp.txt",
       .role = FileRole::kHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFolder fs;
    const Ended end = convert_with(fs, c.fault);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.step, c.step);
    EXPECT_EQ(end.error_file, c.file);
    EXPECT_EQ(end.role, c.role);
  }
}

// A new file the system cannot flush to disk (a device that fails to write) stops the run at
// its flush, which the report names with the file it was writing.
TEST(ConversionRunFiles, NewFileThatCannotBeFlushedIsReportedAtItsFlush) {
  struct Case {
    const char* new_file;
    int step;
    std::string file;
    help::ExchangeFiles told;
  } cases[] = {
      {.new_file = "kuv_temp.pt.penmap-*.new",
       .step = run_step::kDrawing.written,
       .file = "kuv_temp.pt",
       .told = help::ExchangeFiles::kUnchanged},
      {.new_file = "kuv_temp.txt.penmap-*.new",
       .step = run_step::kHeader.written,
       .file = "kuv_temp.txt",
       .told = help::ExchangeFiles::kDrawingConverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_file);
    // The calls of an undisturbed run give the number of the new file's flush.
    const Outcome clean = run_over(before_run(), "click BUTTON1\n");
    ASSERT_EQ(clean.status, 0);
    const auto flush =
        std::find_if(clean.log.begin(), clean.log.end(), [&](const platform::FileCall& call) {
          return without_unique_part(platform::FaultyFileService::describe(call)) ==
                 "sync " + std::string(c.new_file);
        });
    ASSERT_NE(flush, clean.log.end());
    FaultyFolder fs;
    put_folder(fs);
    const Ended end = convert_on(fs, "click BUTTON1\n", [&](platform::FaultyFileService& l) {
      l.fail_call(static_cast<std::size_t>(flush - clean.log.begin()));
    });
    EXPECT_EQ(end.status, err::kDiskFull);
    EXPECT_EQ(end.step, c.step);
    EXPECT_EQ(end.error_file, c.file);
    EXPECT_EQ(end.told, c.told);
  }
}

// A drawing whose new file cannot be written: the lines read before the failing write are
// on the screen the report is shown over, as the record loop prints each line it reads.
TEST(ConversionRunFiles, LinesBeforeAWriteErrorArePrinted) {
  FaultyFolder fs;
  put_folder(fs);
  std::string drawing;
  for (int i = 1; i <= 4000; ++i) drawing += "/ 1 2 3 4 5 7 6 7 9 " + std::to_string(i) + "\r\n";
  fs.set_bytes("kuv_temp.pt", drawing);
  platform::FaultyFileService* logged = nullptr;
  fs.before_open = [&](std::string_view name, platform::OpenKind) {
    if (name == "kuv_temp.pt.penmap-*.new") logged->fail_writes_after(0, err::kDiskFull);
  };
  const Ended end =
      convert_on(fs, "click BUTTON1\n", [&](platform::FaultyFileService& l) { logged = &l; });
  EXPECT_EQ(end.status, err::kDiskFull);
  EXPECT_EQ(end.step, run_step::kRecords);
  const std::size_t report = end.transcript.rfind("\"screen\"");
  ASSERT_NE(report, std::string::npos);
  EXPECT_NE(end.transcript.find("/ 1 2 3 4 5 7 6 7 9 ", report), std::string::npos)
      << end.transcript.substr(report);
  EXPECT_EQ(after(fs), with(before_run(), {{"kuv_temp.pt", drawing}}));
}

}  // namespace
}  // namespace penmap
