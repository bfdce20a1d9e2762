// The conversion run on the file-service fake: the order of its file operations, which no
// end-to-end test can see (the flushes to disk) or which must not happen at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory_file_service.h"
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
// the settings (settings_file_test.cpp follows that).
std::vector<std::string> run_calls(const platform::FaultyFileService& fs) {
  const auto calls = fs.calls();
  const auto first = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.find("kuv_temp") != std::string::npos;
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
  EXPECT_EQ(run_calls(logged), (std::vector<std::string>{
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
    EXPECT_EQ(run_calls(logged), c.calls);
    EXPECT_EQ(fs.bytes(c.copy), "the whole file as it was");
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "h\r\n");
  }
}

}  // namespace
}  // namespace penmap
