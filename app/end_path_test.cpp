// The program's one end path, on the file-service fake: what holds while the error report
// is shown, the folder the report names, and the files handed to the system while the window
// is serviced.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "conversion/batch.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/counted_file.h"

namespace penmap {
namespace {

// Files in memory that count the files open now.
class Counting : public platform::MemoryFileService {
 public:
  int open_files = 0;
  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    return std::make_unique<platform::CountedFile>(MemoryFileService::open(name, kind),
                                                   &open_files);
  }
};

// The headless run-time, looking at the program's files while the window is serviced and
// while the error report is shown.
class Watching : public platform::HeadlessRuntime {
 public:
  Watching(const std::string& scenario, Counting& fs)
      : HeadlessRuntime(platform::parse_scenario(scenario), transcript_, fs), fs_(fs) {}

  Program* program = nullptr;
  int open_at_report = -1;  // the files open then
  std::vector<std::string> names_at_report;
  std::vector<std::size_t> new_file_sizes;  // the drawing's new file, at each servicing
  bool slow = false;  // the first servicing after the new file is written takes a while

 protected:
  void service_window() override {
    const std::vector<std::string> made = fs_.names_starting_with("kuv_temp.pt.penmap-");
    if (made.size() == 1) {
      const std::size_t size = fs_.bytes(made[0])->size();
      new_file_sizes.push_back(size);
      if (slow && size > 0) {
        std::this_thread::sleep_for(Runtime::kFlushInterval + std::chrono::milliseconds(20));
        slow = false;
      }
    }
    HeadlessRuntime::service_window();
  }
  void show_error(const platform::ErrorReport& report) override {
    open_at_report = fs_.open_files;
    for (const std::string& name : fs_.all_names()) names_at_report.push_back(name);
    HeadlessRuntime::show_error(report);
  }

 private:
  std::ostringstream transcript_;
  Counting& fs_;
};

std::string drawing_of(std::size_t lines, const std::string& last) {
  std::string drawing;
  for (std::size_t i = 1; i < lines; ++i) drawing += "/ 1 2 3 4 5 7 6 7 9\r\n";
  return drawing + last;
}

void put_folder(platform::MemoryFileService& fs, const std::string& drawing) {
  fs.set_bytes("kuv_temp.pt", drawing);
  fs.set_bytes("kuv_temp.txt", "h\r\n");
  fs.set_bytes("mine.def", "7 1\r\n");
  fs.set_bytes("Penmap.cfg", "mine.def\r\n1\r\n\x1a");
}

// A conversion that stops in its record loop (the drawing and its new file open) or at the
// store of the settings (the drawing's new file held, closed to disk, until its move): while
// the report is shown no file is open (a user may move or delete any of them meanwhile, also
// on Windows) and no new file of the run is left.
TEST(EndPath, NoFileIsOpenWhileTheReportIsShown) {
  class SettingsRefused : public Counting {
   public:
    bool refuse = false;
    void replace(std::string_view from, std::string_view to) override {
      if (refuse && to == "Penmap.cfg") throw Error(err::kAccessDenied);
      MemoryFileService::replace(from, to);
    }
  };
  struct Case {
    const char* what;
    std::string last_line;
    bool refuse_settings;
    int status;
  } cases[] = {
      {.what = "a record out of range",
       .last_line = "/ 1 2 3 4 5 7 6 7 99999\r\n",
       .refuse_settings = false,
       .status = err::kOverflow},
      {.what = "the settings refused",
       .last_line = "/ 1 2 3 4 5 7 6 7 9\r\n",
       .refuse_settings = true,
       .status = err::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRefused fs;
    fs.refuse = c.refuse_settings;
    put_folder(fs, drawing_of(3000, c.last_line));
    Watching rt("click BUTTON1\n", fs);
    Program p(rt, fs);
    rt.program = &p;
    EXPECT_EQ(run_penmap(p), c.status);
    EXPECT_EQ(rt.open_at_report, 0);
    for (const std::string& name : rt.names_at_report) {
      EXPECT_EQ(name.find(".penmap-"), std::string::npos) << name;
    }
  }
}

// What the record loop has written is handed to the system as each piece of the drawing is
// written, in one write: a kill while the window is serviced loses no more than the pieces in
// hand.
TEST(EndPath, WrittenLinesAreFlushedWhileTheWindowIsServiced) {
  // The lines of the first piece read: those whose CR and LF lie in its bytes.
  constexpr std::size_t kLine = 21;  // "/ 1 2 3 4 5 7 6 7 9\r\n"
  constexpr std::size_t kFirstPiece = PieceReader::kPieceBytes / kLine;
  Counting fs;
  // More pieces than the workers of any machine are on at once.
  put_folder(fs, drawing_of(6 * kFirstPiece, "/ 1 2 3 4 5 7 6 7 9\r\n"));
  Watching rt("click BUTTON1\n", fs);
  Program p(rt, fs);
  rt.program = &p;
  rt.slow = true;
  ASSERT_EQ(run_penmap(p), 0);
  const std::string converted = *fs.bytes("kuv_temp.pt");
  const std::size_t line = converted.find('\n') + 1;
  // The first piece's lines, whole, while a later piece is read.
  EXPECT_NE(std::find(rt.new_file_sizes.begin(), rt.new_file_sizes.end(), kFirstPiece * line),
            rt.new_file_sizes.end());
}

// A window closed at any moment of a conversion ends the run at its next step, also in its
// last steps after the records: status 4, each exchange file whole, as it was or converted,
// and no file of the run's own left.
TEST(EndPath, ACloseAtAnyStepOfTheConversionEndsTheRun) {
  // Closes the window at the run's servicing number close_at (from 1), counts them all.
  class Closing : public platform::HeadlessRuntime {
   public:
    Closing(Counting& fs, int close_at)
        : HeadlessRuntime(platform::parse_scenario("click BUTTON1\n"), transcript_, fs),
          close_at_(close_at) {}
    int services = 0;

   protected:
    void service_window() override {
      if (handler_running() && ++services == close_at_) mark_closed();
    }

   private:
    std::ostringstream transcript_;
    int close_at_;
  };
  const std::string drawing = drawing_of(20, "/ 1 2 3 4 5 7 6 7 9\r\n");
  Counting undisturbed_fs;
  put_folder(undisturbed_fs, drawing);
  Closing undisturbed(undisturbed_fs, 0);
  ASSERT_EQ(run_penmap(undisturbed, undisturbed_fs), 0);
  const std::string converted = *undisturbed_fs.bytes("kuv_temp.pt");
  // The record loop's one piece, and each step after it.
  ASSERT_GT(undisturbed.services, 5);
  for (int k = 1; k <= undisturbed.services; ++k) {
    SCOPED_TRACE(k);
    Counting fs;
    put_folder(fs, drawing);
    Closing rt(fs, k);
    EXPECT_EQ(run_penmap(rt, fs), kClosedDuringConversion);
    const std::string now = *fs.bytes("kuv_temp.pt");
    EXPECT_TRUE(now == drawing || now == converted);
    const std::string header = *fs.bytes("kuv_temp.txt");
    EXPECT_TRUE(header == "h\r\n" || (now == converted && header == "hd\r\n\x1a")) << header;
    EXPECT_EQ(fs.names_starting_with("kuv_temp.pt.penmap-").size(), 0u);
    EXPECT_EQ(fs.names_starting_with("kuv_temp.txt.penmap-").size(), 0u);
  }
}

// The folder the report names, from the settings file's full path; none when the system
// gives no path with a folder in it.
TEST(EndPath, ReportNamesTheWorkingFolder) {
  class Paths : public Counting {
   public:
    std::optional<std::string> full = std::nullopt;
    std::optional<std::string> full_path(std::string_view) override { return full; }
  };
  struct Case {
    const char* what;
    std::optional<std::string> full;
    std::string folder;
  } cases[] = {
      {.what = "a folder", .full = "/home/cad/Penmap.cfg", .folder = "/home/cad"},
      {.what = "the root", .full = "/Penmap.cfg", .folder = "/"},
      {.what = "a drive's root", .full = "C:\\Penmap.cfg", .folder = "C:\\"},
      {.what = "no path", .full = std::nullopt, .folder = ""},
      {.what = "the name alone", .full = "Penmap.cfg", .folder = ""},
      {.what = "shorter than the name", .full = "x", .folder = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paths fs;
    fs.full = c.full;
    put_folder(fs, "/ 1 2 3 4 5 7 6 7 99999\r\n");
    Watching rt("click BUTTON1\n", fs);
    Program p(rt, fs);
    rt.program = &p;
    EXPECT_EQ(run_penmap(p), err::kOverflow);
    EXPECT_EQ(p.report.folder, c.folder);
  }
}

}  // namespace
}  // namespace penmap
