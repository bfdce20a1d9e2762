// The chosen definition file, end to end: only a choice in the dialog changes it. A start
// that cannot read it shows the default pairs, but the settings keep it and a conversion
// loads it again, converting with it when it can be read and stopping before any file
// changes when it cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

const std::string kRecord = "/ 1 2 3 4 5 7 6 7 0\r\n";

TEST(ChosenDefinition, AwayAtTheStartStopsTheConversionAndStaysChosen) {
  struct Case {
    std::string chosen;   // as Penmap.cfg names it (ASCII)
    int number;           // the open's error
    bool folder = false;  // a folder bears the name
  };
  std::vector<Case> cases = {
      {"gone.def", 63},
      {"folder.def", 75, true},
      // a "?" keeps any file from being opened by the name
      {"\\\\?\\gone.def", 55},
  };
  // Devices on Windows, which opens no device as a file; names like any other elsewhere.
  for (const char* device : {"nul", "CON"}) {
#ifdef _WIN32
    cases.push_back({device, 75});
#else
    cases.push_back({device, 63});
#endif
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Folder dir;
    const std::string cfg = settings(c.chosen, " 1 ");
    put_exchange(dir, kRecord, kHeader, cfg);
    if (c.folder) dir.make_folder(c.chosen);
    const auto run = run_headless(dir, "click BUTTON1\n");
    expect_fallback_shown(run, c.chosen, c.number);
    EXPECT_EQ(run.events("text"),
              (std::vector<std::string>{label_event(c.chosen), unreadable_label_event(c.chosen)}));
    expect_error_end(run, c.number, "GETBJ [2行]");
    expect_help_holds(run, {"ファイル: " + c.chosen, "何も変更していません"});
    expect_exchange_left(dir, kRecord, kHeader, cfg);
    std::vector<std::string> names =
        listing({"Penmap.cfg", "kuv_temp.pt", "kuv_temp.txt", kDefName});
    if (c.folder)
      names = listing({"Penmap.cfg", "folder.def", "kuv_temp.pt", "kuv_temp.txt", kDefName});
    EXPECT_EQ(dir.names(), names);
  }
}

// The next day the file is back: the conversion uses its pairs, and the settings still name it.
TEST(ChosenDefinition, BackAgainItIsUsed) {
  Folder dir;
  const std::string cfg = settings("partner.def", " 1 ");
  put_exchange(dir, kRecord, kHeader, cfg);
  ASSERT_EQ(run_headless(dir, "click BUTTON1\n").status, 63);
  dir.write("partner.def", "7 9\r\n");
  const auto run = run_headless(dir, "click BUTTON1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.events("message").size(), 0u);
  EXPECT_EQ(run.events("text"), std::vector<std::string>{label_event("partner.def")});
  EXPECT_EQ(dir.read("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 9\r\n\x1a");
  EXPECT_EQ(dir.read("kuv_temp.txt"), kHeaderConverted);
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
}

}  // namespace
}  // namespace penmap::e2e
