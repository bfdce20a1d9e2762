// The conversion run on the file-service fake: the order of its file operations, which no
// end-to-end test can see (the flushes to disk) or which must not happen at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"

namespace penmap {
namespace {

// Runs the program on fs with one click of BUTTON1; returns the exit status.
int convert(platform::FileService& fs) {
  std::ostringstream transcript;
  platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, fs);
  return run_penmap(rt, fs);
}

// The calls made from the first one that touches an exchange file on, up to the store of
// the settings (settings_file_test.cpp follows that). The reads that look at the exchange
// files' line ends first change nothing (line_end_refusal_test.cpp).
std::vector<std::string> run_calls(const std::vector<std::string>& calls) {
  const auto first = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.find("kuv_temp") != std::string::npos && call != "open kuv_temp.pt read" &&
           call != "open kuv_temp.txt read";
  });
  const auto store = std::find_if(first, calls.end(), [](const std::string& call) {
    return call.find("Penmap.cfg") != std::string::npos;
  });
  return {first, store};
}

TEST(ConversionRunFiles, ConvertedFilesAreOnDiskBeforeTheirWorkingCopiesGo) {
  platform::MemoryFileService fs;
  platform::FaultyFileService logged(fs);
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  fs.set_bytes("kuv_temp.txt", "h\r\nscale\r\n");
  ASSERT_EQ(convert(logged), 0);
  EXPECT_EQ(run_calls(logged.calls()), (std::vector<std::string>{
                                           "rename kuv_temp.pt kuv_temp.pt1",
                                           "sync-folder kuv_temp.pt",
                                           "open kuv_temp.pt1 read",
                                           "open kuv_temp.pt write-new",
                                           "sync kuv_temp.pt",
                                           "sync-folder kuv_temp.pt",
                                           "remove kuv_temp.pt1",
                                           "rename kuv_temp.txt kuv_temp.tmp",
                                           "sync-folder kuv_temp.txt",
                                           "open kuv_temp.tmp read",
                                           "open kuv_temp.txt write-new",
                                           "sync kuv_temp.txt",
                                           "sync-folder kuv_temp.txt",
                                           "remove kuv_temp.tmp",
                                       }));
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 1\r\n\x1a");
  EXPECT_EQ(fs.bytes("kuv_temp.txt"), "hd\r\nscale\r\n\x1a");
}

// A working copy that is already there stops the run before it opens or changes a file.
TEST(ConversionRunFiles, LeftOverWorkingCopyIsNeverTouched) {
  struct Case {
    std::string copy;
    std::vector<std::string> calls;
  } cases[] = {
      {"kuv_temp.pt1", {}},
      {"kuv_temp.tmp",
       {"rename kuv_temp.pt kuv_temp.pt1", "sync-folder kuv_temp.pt", "open kuv_temp.pt1 read",
        "open kuv_temp.pt write-new", "sync kuv_temp.pt", "sync-folder kuv_temp.pt",
        "remove kuv_temp.pt1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    platform::MemoryFileService fs;
    platform::FaultyFileService logged(fs);
    fs.set_bytes("kuv_temp.pt", "x\r\n");
    fs.set_bytes("kuv_temp.txt", "h\r\n");
    fs.set_bytes(c.copy, "the whole file as it was");
    EXPECT_EQ(convert(logged), 64);
    EXPECT_EQ(run_calls(logged.calls()), c.calls);
    EXPECT_EQ(fs.bytes(c.copy), "the whole file as it was");
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "h\r\n");
  }
}

// Files in memory with the faults of a folder the run meets: a hook before an open, a
// remove and a replace may change the files or raise, and names may bear a read-only mark.
class FaultyFolder : public platform::MemoryFileService {
 public:
  std::function<void(std::string_view name, platform::OpenKind kind)> before_open;
  std::function<void(std::string_view name)> before_remove;
  std::function<void(std::string_view from, std::string_view to)> before_replace;
  std::set<std::string, std::less<>> read_only;

  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    if (before_open) before_open(name, kind);
    return MemoryFileService::open(name, kind);
  }
  void remove(std::string_view name) override {
    if (before_remove) before_remove(name);
    MemoryFileService::remove(name);
  }
  void replace(std::string_view from, std::string_view to) override {
    if (before_replace) before_replace(from, to);
    MemoryFileService::replace(from, to);
  }
  bool is_read_only(std::string_view name) override { return read_only.contains(name); }
};

// What the end path did to the exchange file of a run cut short.
enum class RestoreResult { kNothingCutShort, kPutBack, kConvertedKept, kCopyLeft };

struct Ended {
  int status;
  RestoreResult result;
  std::string restored_file, error_file;
  std::vector<std::string> calls;
};

// The end path's doing and its file, as the error report is told them.
std::pair<RestoreResult, std::string> restored(platform::ExchangeFiles told) {
  using platform::ExchangeFiles;
  switch (told) {
    case ExchangeFiles::kDrawingPutBack:
      return {RestoreResult::kPutBack, "kuv_temp.pt"};
    case ExchangeFiles::kHeaderPutBack:
      return {RestoreResult::kPutBack, "kuv_temp.txt"};
    case ExchangeFiles::kDrawingKept:
      return {RestoreResult::kConvertedKept, "kuv_temp.pt"};
    case ExchangeFiles::kHeaderKept:
      return {RestoreResult::kConvertedKept, "kuv_temp.txt"};
    case ExchangeFiles::kDrawingCopyLeft:
      return {RestoreResult::kCopyLeft, "kuv_temp.pt"};
    case ExchangeFiles::kHeaderCopyLeft:
      return {RestoreResult::kCopyLeft, "kuv_temp.txt"};
    default:
      return {RestoreResult::kNothingCutShort, ""};
  }
}

// Runs the program on fs with one click of BUTTON1.
Ended convert_on(FaultyFolder& fs) {
  platform::FaultyFileService logged(fs);
  std::ostringstream transcript;
  platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, logged);
  Program p(rt, logged);
  const int status = run_penmap(p);
  const auto [result, file] = restored(rt.error_context().exchange);
  return {status, result, file, rt.error_context().file, logged.calls()};
}

void put_exchange_files(FaultyFolder& fs) {
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  fs.set_bytes("kuv_temp.txt", "h\r\nscale\r\n");
}

const char* const kConverted = "/\t 1 2 3 4 5 7 6 7 1\r\n\x1a";

bool removes_or_replaces(const std::vector<std::string>& calls, std::string_view name) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) {
    return call == "remove " + std::string(name) ||
           (call.starts_with("replace ") && call.ends_with(" " + std::string(name)));
  });
}

// Creating the new file meets a file the run did not make under the name (a twin in
// another letter case, which a case-sensitive folder under Windows resolves the name to):
// the run stops with 64, the twin is neither removed nor replaced, and the working copy,
// which could not be put back, holds the file as it was.
TEST(ConversionRunRestore, FileTheRunDidNotMakeIsNeverRemoved) {
  struct Case {
    const char* file;
    const char* copy;
    const char* drawing_after;
  } cases[] = {{"kuv_temp.pt", "kuv_temp.pt1", nullptr},
               {"kuv_temp.txt", "kuv_temp.tmp", kConverted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FaultyFolder fs;
    put_exchange_files(fs);
    const std::string before = *fs.bytes(c.file);
    fs.before_open = [&](std::string_view name, platform::OpenKind kind) {
      if (name == c.file && kind == platform::OpenKind::kWriteNew) fs.set_bytes(name, "twin");
    };
    const Ended end = convert_on(fs);
    EXPECT_EQ(end.status, 64);
    EXPECT_EQ(end.result, RestoreResult::kCopyLeft);
    EXPECT_EQ(end.restored_file, c.file);
    EXPECT_EQ(fs.bytes(c.file), "twin");
    EXPECT_EQ(fs.bytes(c.copy), before);
    EXPECT_FALSE(removes_or_replaces(end.calls, c.file));
    if (c.drawing_after) {
      EXPECT_EQ(fs.bytes("kuv_temp.pt"), c.drawing_after);
    }
  }
}

// A run cut short after the new file was made puts the working copy back over it in one
// step: the name never stands empty.
TEST(ConversionRunRestore, WorkingCopyIsMovedOverTheNewFile) {
  FaultyFolder fs;
  put_exchange_files(fs);
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 99999 6 7 9\r\n");
  const Ended end = convert_on(fs);
  EXPECT_EQ(end.status, 6);
  EXPECT_EQ(end.result, RestoreResult::kPutBack);
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 99999 6 7 9\r\n");
  EXPECT_FALSE(fs.exists("kuv_temp.pt1"));
  const auto calls = run_calls(end.calls);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "replace kuv_temp.pt1 kuv_temp.pt"), 1);
  EXPECT_FALSE(std::count(calls.begin(), calls.end(), "remove kuv_temp.pt"));
}

// The working copy cannot be deleted (another program holds it) nor put back: the new file,
// whole and on disk, stays under its name, and the copy is left over.
TEST(ConversionRunRestore, WholeNewFileIsKeptWhenTheCopyCannotGoBack) {
  struct Case {
    const char* file;
    const char* copy;
    const char* file_after;
  } cases[] = {{"kuv_temp.pt", "kuv_temp.pt1", kConverted},
               {"kuv_temp.txt", "kuv_temp.tmp", "hd\r\nscale\r\n\x1a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FaultyFolder fs;
    put_exchange_files(fs);
    const std::string before = *fs.bytes(c.file);
    fs.before_remove = [&](std::string_view name) {
      if (name == c.copy) throw Error(err::kAccessDenied);
    };
    fs.before_replace = [&](std::string_view from, std::string_view) {
      if (from == c.copy) throw Error(err::kAccessDenied);
    };
    const Ended end = convert_on(fs);
    EXPECT_EQ(end.status, 75);
    EXPECT_EQ(end.result, RestoreResult::kConvertedKept);
    EXPECT_EQ(end.restored_file, c.file);
    EXPECT_EQ(fs.bytes(c.file), c.file_after);
    EXPECT_EQ(fs.bytes(c.copy), before);
    EXPECT_EQ(fs.bytes("kuv_temp.pt"), kConverted);
  }
}

// A read-only exchange file, which Windows would neither delete nor replace at the end, is
// refused before anything is renamed or written, and the report names it.
TEST(ConversionRunRestore, ReadOnlyExchangeFileIsRefusedFirst) {
  for (const char* file : {"kuv_temp.pt", "kuv_temp.txt"}) {
    SCOPED_TRACE(file);
    FaultyFolder fs;
    put_exchange_files(fs);
    fs.read_only.insert(file);
    const Ended end = convert_on(fs);
    EXPECT_EQ(end.status, 75);
    EXPECT_EQ(end.error_file, file);
    EXPECT_EQ(end.result, RestoreResult::kNothingCutShort);
    EXPECT_EQ(run_calls(end.calls), std::vector<std::string>{});
  }
}

// The definition file could be read at the start but not at the conversion: the run stops
// with the open's error before any exchange file is touched, the report names the file and
// the settings keep it.
TEST(ConversionRunRestore, DefinitionFileUnreadableAtTheConversion) {
  FaultyFolder fs;
  put_exchange_files(fs);
  fs.set_bytes("mine.def", "7 4\r\n");
  fs.set_bytes("Penmap.cfg", "mine.def\r\n 1 \r\n\x1a");
  int opens = 0;
  fs.before_open = [&](std::string_view name, platform::OpenKind) {
    if (name == "mine.def" && ++opens > 1) throw Error(err::kAccessDenied);
  };
  const Ended end = convert_on(fs);
  EXPECT_EQ(end.status, 75);
  EXPECT_EQ(end.error_file, "mine.def");
  EXPECT_EQ(run_calls(end.calls), std::vector<std::string>{});
  EXPECT_EQ(fs.bytes("Penmap.cfg"), "mine.def\r\n 1 \r\n\x1a");
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n");
}

}  // namespace
}  // namespace penmap
