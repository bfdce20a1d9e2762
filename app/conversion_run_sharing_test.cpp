// The conversion run on files in memory that share as Windows shares them: a file open here
// is neither replaced nor removed. Every file the run has read is let go before a new file
// is moved over it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/counted_file.h"

namespace penmap {
namespace {

// Files in memory that refuse, with 75, to replace or remove a file that is open, as Windows
// does for a file opened without delete sharing.
class SharingFolder : public platform::MemoryFileService {
 public:
  std::string refused;  // a name no file may be moved over (75), say one another program holds

  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    return std::make_unique<platform::CountedFile>(MemoryFileService::open(name, kind),
                                                   &open_[std::string(name)]);
  }
  void replace(std::string_view from, std::string_view to) override {
    refuse_if_open(from);
    refuse_if_open(to);
    if (to == refused) throw Error(err::kAccessDenied);
    MemoryFileService::replace(from, to);
  }
  void remove(std::string_view name) override {
    refuse_if_open(name);
    MemoryFileService::remove(name);
  }

 private:
  void refuse_if_open(std::string_view name) {
    const auto it = open_.find(std::string(name));
    if (it != open_.end() && it->second > 0) throw Error(err::kAccessDenied);
  }

  std::map<std::string, int> open_;
};

TEST(ConversionRunSharing, EveryFileReadIsLetGoBeforeItIsReplaced) {
  // The settings as a user typed them, which the run stores in its own form, and an empty
  // settings file, which the start stores anew.
  for (const std::string settings : {"mine.def\r\n1\r\n\x1a", "\x1a"}) {
    SCOPED_TRACE(settings);
    SharingFolder fs;
    fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
    fs.set_bytes("kuv_temp.txt", "h\r\nscale\r\n");
    fs.set_bytes("mine.def", "7 1\r\n");
    fs.set_bytes("Penmap.cfg", settings);
    std::ostringstream transcript;
    platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, fs);
    EXPECT_EQ(run_penmap(rt, fs), 0) << transcript.str();
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "hd\r\nscale\r\n\x1a");
    if (settings.size() > 1) {
      EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 1\r\n\x1a");
      EXPECT_EQ(fs.bytes("Penmap.cfg"), "mine.def\r\n 1 \r\n\x1a");
    }
  }
}

// A run that stops while the drawing's new file is held, closed to disk (its settings cannot
// be stored), lets the new file go before it removes it: nothing of the run is left.
TEST(ConversionRunSharing, AHeldNewFileIsLetGoBeforeItIsRemoved) {
  SharingFolder fs;
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  fs.set_bytes("kuv_temp.txt", "h\r\n");
  fs.set_bytes("mine.def", "7 1\r\n");
  fs.set_bytes("Penmap.cfg", "mine.def\r\n1\r\n\x1a");
  fs.refused = "Penmap.cfg";
  std::ostringstream transcript;
  platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, fs);
  EXPECT_EQ(run_penmap(rt, fs), err::kAccessDenied);
  for (const std::string& name : fs.all_names()) {
    EXPECT_EQ(name.find(".penmap-"), std::string::npos) << name;
  }
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n");
}

}  // namespace
}  // namespace penmap
