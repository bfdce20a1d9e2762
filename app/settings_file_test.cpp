// How the settings file is written, on the file-service fake: its calls in order (which no
// end-to-end test can see), and what a refused or left-over file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/run_states_testing.h"
#include "definitions/default_file.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"
#include "testing/crash_states.h"
#include "testing/error_of.h"
#include "testing/faulty_file_service.h"

namespace penmap {
namespace {

const std::string kCfg(kSettingsFile);
const std::string kDef(kDefaultDefFile);

struct Outcome {
  int status;
  std::string transcript;
};

Outcome run(platform::FileService& fs, const std::string& scenario) {
  std::ostringstream transcript;
  platform::HeadlessRuntime rt(platform::parse_scenario(scenario), transcript, fs);
  const int status = run_penmap(rt, fs);
  return {status, transcript.str()};
}

void put_exchange_files(platform::MemoryFileService& fs) {
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  fs.set_bytes("kuv_temp.txt", "h\r\n");
  fs.set_bytes("mine.def", "7 3\r\n");
}

// The calls on the settings file and its new file, from the one that stores them on.
std::vector<std::string> store_calls(const platform::FaultyFileService& fs) {
  std::vector<std::string> calls = fs.calls();
  const auto store = std::find(calls.rbegin(), calls.rend(), "open Penmap.cfg read-write");
  std::vector<std::string> out;
  for (auto it = store.base() - 1; it != calls.end(); ++it) {
    if (it->find("Penmap.cfg") != std::string::npos) out.push_back(without_unique_part(*it));
  }
  return out;
}

std::vector<std::string> replace_calls() {
  std::vector<std::string> calls{"open Penmap.cfg read-write"};
  for (const std::string& call : whole_write_calls(kCfg)) calls.push_back(call);
  return calls;
}

// At the first start, at the choice of a definition file and at the end of a conversion the
// settings go to a new file, on disk before it takes the settings file's name.
TEST(SettingsFile, IsReplacedAsAWholeWhereverItIsWritten) {
  struct Case {
    std::string name;
    std::optional<std::string> before;
    std::string scenario;
    std::string after;
  } cases[] = {
      {"first start", std::nullopt, "close\n", kDef + "\r\n 1 \r\n\x1a"},
      {"empty settings file", "", "close\n", kDef + "\r\n 1 \r\n\x1a"},
      {"choice", "mine.def\r\n1\r\n", "select RADIO2\nclick BUTTON2\nchoose other.def\nclose\n",
       "/mem/other.def\r\n 2 \r\n\x1a"},
      {"conversion", "mine.def\r\n1\r\n", "select RADIO2\nclick BUTTON1\n",
       "mine.def\r\n 2 \r\n\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService fs;
    put_exchange_files(fs);
    fs.set_bytes("/mem/other.def", "7 5\r\n");
    if (c.before) fs.set_bytes(kCfg, *c.before);
    platform::FaultyFileService logged(fs);
    EXPECT_EQ(run(logged, c.scenario).status, 0);
    EXPECT_EQ(store_calls(logged), replace_calls());
    EXPECT_EQ(fs.bytes(kCfg), c.after);
    EXPECT_TRUE(fs.names_starting_with(kCfg + ".").empty());
  }
}

// A new file a killed store left is never read and goes at the next store; one that a live
// store holds (a second start at the same moment), and a user's file of a name like it
// (a definition file named "Penmap.cfg.new"), are left as they are.
TEST(SettingsFile, OnlyADeadStoresNewFileGoes) {
  const std::string dead = kCfg + ".penmap-0123456789abcdef.new";
  const std::string live = kCfg + ".penmap-fedcba9876543210.new";
  platform::MemoryFileService fs;
  put_exchange_files(fs);
  fs.set_bytes(kCfg, "Penmap.cfg.new\r\n1\r\n");
  fs.set_bytes("Penmap.cfg.new", "7 3\r\n");
  fs.set_bytes(dead, "half.def\r\n");
  fs.set_bytes(live, "other.def\r\n");
  const auto holder = fs.open(live, platform::OpenKind::kReadWrite);
  platform::FaultyFileService logged(fs);
  EXPECT_EQ(run(logged, "click BUTTON1\n").status, 0);
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 3\r\n\x1a");  // the user's file's pair
  EXPECT_EQ(fs.bytes(kCfg), "Penmap.cfg.new\r\n 1 \r\n\x1a");
  EXPECT_EQ(fs.bytes("Penmap.cfg.new"), "7 3\r\n");
  EXPECT_FALSE(fs.exists(dead));
  EXPECT_EQ(fs.bytes(live), "other.def\r\n");
}

// A settings file that cannot be written when it is stored (read-only, held, a folder)
// stops the store with the open's error at its step, before any new file is made.
TEST(SettingsFile, RefusedSettingsFileStopsTheStoreBeforeAnythingIsMade) {
  struct Case {
    std::string scenario;
    std::string where;
  } cases[] = {
      {"click BUTTON2\nchoose other.def\nclose\n", "MAINFORM [5行]"},
      {"click BUTTON1\n", "MAINFORM [18行]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    platform::MemoryFileService plain;
    put_exchange_files(plain);
    plain.set_bytes("/mem/other.def", "7 5\r\n");
    plain.set_bytes(kCfg, "mine.def\r\n1\r\n\x1a");
    platform::FaultyFileService logged(plain);
    ASSERT_EQ(run(logged, c.scenario).status, 0);
    const auto calls = logged.log();
    const auto check =
        std::find_if(calls.rbegin(), calls.rend(), [](const platform::FileCall& call) {
          return call.kind == platform::FileCall::Kind::kOpen && call.name == kCfg &&
                 call.open_kind == platform::OpenKind::kReadWrite;
        });
    ASSERT_NE(check, calls.rend());

    platform::MemoryFileService fs;
    put_exchange_files(fs);
    fs.set_bytes("/mem/other.def", "7 5\r\n");
    fs.set_bytes(kCfg, "mine.def\r\n1\r\n\x1a");
    platform::FaultyFileService faulty(fs);
    faulty.fail_call(static_cast<std::size_t>(calls.rend() - check - 1));
    const Outcome outcome = run(faulty, c.scenario);
    EXPECT_EQ(outcome.status, 75);
    EXPECT_NE(outcome.transcript.find(c.where + ":エラー[75]"), std::string::npos)
        << outcome.transcript;
    EXPECT_EQ(fs.bytes(kCfg), "mine.def\r\n1\r\n\x1a");
    EXPECT_TRUE(fs.names_starting_with(kCfg + ".").empty());
    EXPECT_EQ(store_calls(faulty), std::vector<std::string>{"open Penmap.cfg read-write"});
  }
}

// Penmap.cfg has other names; the put-back's open is refused when refuse_put_back is.
class HardLinked : public platform::MemoryFileService {
 public:
  bool refuse_put_back = false;
  int truncations = 0;
  bool is_linked(std::string_view name) override { return name == kCfg; }
  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    if (name == kCfg && kind == platform::OpenKind::kWriteTruncate && ++truncations > 1 &&
        refuse_put_back) {
      throw Error(err::kAccessDenied);
    }
    return MemoryFileService::open(name, kind);
  }
};

// A settings file with other hard links is written in place: a write the system reports as
// failed puts the old bytes back, and the report says so; where they cannot be put back it
// says the file holds a part of the new ones.
TEST(SettingsFile, InPlaceWriteThatFailsPutsTheOldBytesBack) {
  const std::string old = "mine.def\r\n1\r\n\x1a";
  for (const bool put_back : {true, false}) {
    SCOPED_TRACE(put_back ? "put back" : "not put back");
    // The call that writes the settings in place, from a run without the fault.
    std::size_t write = 0;
    {
      HardLinked fs;
      put_exchange_files(fs);
      fs.set_bytes(kCfg, old);
      platform::FaultyFileService logged(fs);
      ASSERT_EQ(run(logged, "select RADIO2\nclick BUTTON1\n").status, 0);
      const auto& log = logged.log();
      for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].kind == platform::FileCall::Kind::kWrite && log[i].name == kCfg) write = i;
      }
      ASSERT_NE(write, 0u);
      EXPECT_EQ(fs.bytes(kCfg), "mine.def\r\n 2 \r\n\x1a");
    }
    HardLinked fs;
    put_exchange_files(fs);
    fs.set_bytes(kCfg, old);
    platform::FaultyFileService faulty(fs);
    faulty.fail_call(write);
    fs.refuse_put_back = !put_back;
    const platform::FolderFiles before = fs.all_bytes();
    const Outcome outcome = run(faulty, "select RADIO2\nclick BUTTON1\n");
    EXPECT_EQ(outcome.status, err::kDiskFull);
    EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n");
    const std::string said = put_back ? "前の内容に戻しました" : "途中までの内容が入っています";
    EXPECT_NE(outcome.transcript.find(said), std::string::npos) << outcome.transcript;
    if (put_back) {
      EXPECT_EQ(fs.bytes(kCfg), old);
      // On disk before the report says so: a power cut after it leaves the old bytes.
      for (const platform::FolderFiles& state :
           platform::states_after(before, faulty.log(), platform::FolderPersistence::kInOrder)) {
        EXPECT_EQ(state.at(kCfg), old);
      }
    }
  }
}

// A settings line too long to be held is written as it is given; when that write fails, the
// settings file's number is free again and the end path's closing writes nothing over the
// old bytes put back.
TEST(SettingsFile, FailedInPlaceWriteLeavesNoFileOpen) {
  const std::string old = "mine.def\r\n1\r\n\x1a";
  const auto store = [](platform::FileService& fs) {
    text::TextFiles files(fs);
    Settings settings;
    settings.definition_file = std::string(70000, 'd');
    help::SettingsLeft left = help::SettingsLeft::kUntold;
    const int error = error_of([&] { store_settings(settings, files, left); });
    // The end path's closing writes nothing more.
    EXPECT_EQ(error_of([&] { files.close_all(); }), 0);
    return error;
  };
  std::size_t write = 0;
  {
    HardLinked fs;
    fs.set_bytes(kCfg, old);
    platform::FaultyFileService logged(fs);
    ASSERT_EQ(store(logged), 0);
    const auto& log = logged.log();
    while (write < log.size() && log[write].kind != platform::FileCall::Kind::kWrite) ++write;
    ASSERT_LT(write, log.size());
  }
  HardLinked fs;
  fs.set_bytes(kCfg, old);
  platform::FaultyFileService faulty(fs);
  faulty.fail_call(write);
  EXPECT_EQ(store(faulty), err::kDiskFull);
  EXPECT_EQ(fs.bytes(kCfg), old);
}

// In a folder that takes no new file the default definition file is written in place,
// unless its name is a link: what a link leads to is never written through.
TEST(SettingsFile, DefaultDefinitionFileIsNotWrittenThroughALink) {
  class NoNewFiles : public platform::MemoryFileService {
   public:
    bool linked = false;
    bool is_linked(std::string_view name) override {
      return (linked && name == kDef) || MemoryFileService::is_linked(name);
    }
    std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
      if (kind == platform::OpenKind::kWriteNew) throw Error(err::kAccessDenied);
      return MemoryFileService::open(name, kind);
    }
  };
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a link" : "no link");
    NoNewFiles fs;
    fs.linked = linked;
    text::TextFiles files(fs);
    const int error =
        error_of([&] { write_default_definition_file(std::string(kDefaultDefFile), files); });
    EXPECT_EQ(error, linked ? err::kAccessDenied : 0);
    EXPECT_EQ(fs.exists(kDef), !linked);
  }
  // The disk fills as the file's last byte is written: the write stops with it, and nothing
  // is left for the end path to raise later.
  std::size_t lines = 0;  // the bytes before the end-of-file byte
  for (const std::string& line : default_definition_lines(kDef)) lines += line.size() + 2;
  NoNewFiles memory;
  platform::FaultyFileService fs(memory);
  fs.fail_writes_after(lines, err::kDiskFull);
  text::TextFiles files(fs);
  EXPECT_EQ(error_of([&] { write_default_definition_file(std::string(kDefaultDefFile), files); }),
            err::kDiskFull);
  EXPECT_EQ(error_of([&] { files.close_all(); }), 0);
}

// A folder whose file refused is read-only or held by another program: the system refuses
// every write of it (but the first opens_allowed), its replace and its removal. linked: the
// default definition file is a link.
class Refusing : public platform::MemoryFileService {
 public:
  std::string refused;
  int opens_allowed = 0;
  bool linked = false;
  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    if (name == refused && kind != platform::OpenKind::kRead && opens_allowed-- <= 0) {
      throw Error(err::kAccessDenied);
    }
    return MemoryFileService::open(name, kind);
  }
  void replace(std::string_view from, std::string_view to) override {
    if (to == refused) throw Error(err::kAccessDenied);
    MemoryFileService::replace(from, to);
  }
  void remove(std::string_view name) override {
    if (name == refused) throw Error(err::kAccessDenied);
    MemoryFileService::remove(name);
  }
  bool is_linked(std::string_view name) override {
    return (linked && name == kDef) || MemoryFileService::is_linked(name);
  }
};

// The calls that change name or a file of its own beside it.
std::vector<std::string> changes_of(const platform::FaultyFileService& fs,
                                    const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& call : fs.calls()) {
    if (call.find(name) != std::string::npos && call != "open " + name + " read") {
      out.push_back(without_unique_part(call));
    }
  }
  return out;
}

// The start leaves a default definition file of its own that holds its bytes as it stands,
// even one it could not write (read-only, or held by another program); any other is written
// anew, and one it cannot write stops the start at its step, as ever.
TEST(SettingsFile, DefaultDefinitionFileWithTheStartsBytesIsLeftAsItStands) {
  const std::string bytes = default_definition_bytes(kDef);
  std::string same_size = bytes;
  same_size[same_size.size() / 2] ^= 1;
  struct Case {
    const char* what;
    std::optional<std::string> before;
    bool refused, linked;
    bool written;
    int status;
  } cases[] = {
      {"the start's bytes", bytes, false, false, false, 0},
      {"the start's bytes, read-only or held", bytes, true, false, false, 0},
      {"the start's bytes under a link", bytes, false, true, true, 0},
      {"missing", std::nullopt, false, false, true, 0},
      {"edited, of the same size", same_size, false, false, true, 0},
      {"one byte more", bytes + "\x1a", false, false, true, 0},
      {"one byte less", bytes.substr(0, bytes.size() - 1), false, false, true, 0},
      {"edited, read-only or held", same_size, true, false, true, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Refusing fs;
    put_exchange_files(fs);
    fs.set_bytes(kCfg, "mine.def\r\n 1 \r\n\x1a");
    if (c.before) fs.set_bytes(kDef, *c.before);
    // What dead starts left beside it goes all the same.
    fs.set_bytes(kDef + ".penmap-0123456789abcdef.new", "half");
    if (c.refused) fs.refused = kDef;
    fs.linked = c.linked;
    platform::FaultyFileService logged(fs);
    const Outcome outcome = run(logged, "close\n");
    EXPECT_EQ(outcome.status, c.status);
    const std::vector<std::string> changes = changes_of(logged, kDef);
    if (c.written) {
      EXPECT_GT(changes.size(), 1u);
    } else {
      EXPECT_EQ(changes, std::vector<std::string>{"remove " + kDef + ".penmap-*.new"});
    }
    if (c.status == 0) {
      EXPECT_EQ(fs.bytes(kDef), bytes);
      EXPECT_TRUE(fs.names_starting_with(kDef + ".").empty());
    } else {
      EXPECT_NE(outcome.transcript.find("MAIN [2行]:エラー[75]"), std::string::npos);
      EXPECT_EQ(fs.bytes(kDef), c.before);
    }
  }
}

// The settings a conversion stores are not written again when the settings file holds
// their bytes already, even when it cannot be written (read-only or held from after the
// start's open); other bytes are written as ever.
TEST(SettingsFile, SettingsFileWithTheBytesToStoreIsLeftAsItStands) {
  const std::string stored = "mine.def\r\n 2 \r\n\x1a";
  struct Case {
    const char* what;
    std::string before;
    bool refused;
    int status;
  } cases[] = {
      {"the bytes to store", stored, false, 0},
      {"the bytes to store, read-only or held", stored, true, 0},
      {"the same settings, typed", "mine.def\r\n2\r\n\x1a", false, 0},
      {"the same settings, typed, read-only or held", "mine.def\r\n2\r\n\x1a", true, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Refusing fs;
    put_exchange_files(fs);
    fs.set_bytes(kCfg, c.before);
    fs.set_bytes(kCfg + ".penmap-0123456789abcdef.new", "half");
    if (c.refused) {
      fs.refused = kCfg;
      fs.opens_allowed = 1;  // the start's open for append
    }
    platform::FaultyFileService logged(fs);
    const Outcome outcome = run(logged, "click BUTTON1\n");
    EXPECT_EQ(outcome.status, c.status) << outcome.transcript;
    if (c.before == stored) {
      EXPECT_EQ(changes_of(logged, kCfg),
                (std::vector<std::string>{"open " + kCfg + " read-write",
                                          "remove " + kCfg + ".penmap-*.new"}));
    }
    EXPECT_EQ(fs.bytes(kCfg), c.status == 0 ? stored : c.before);
    if (c.status == 0) {
      EXPECT_TRUE(fs.names_starting_with(kCfg + ".").empty());
    } else {
      EXPECT_NE(outcome.transcript.find("MAINFORM [18行]:エラー[75]"), std::string::npos);
    }
  }
}

// At the start the settings file is made if missing, then opened and read: an open that
// fails is reported at its own step, naming the settings file.
TEST(SettingsFile, FailedOpenAtTheStartIsReportedAtItsStep) {
  std::vector<std::size_t> opens;  // the start's opens of the settings file, in the log
  {
    platform::MemoryFileService fs;
    put_exchange_files(fs);
    fs.set_bytes(kCfg, "mine.def\r\n1\r\n\x1a");
    platform::FaultyFileService logged(fs);
    ASSERT_EQ(run(logged, "close\n").status, 0);
    const auto& log = logged.log();
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i].kind == platform::FileCall::Kind::kOpen && log[i].name == kCfg) opens.push_back(i);
    }
    ASSERT_EQ(opens.size(), 2u);
  }
  const char* const steps[] = {"MAIN [3行]:エラー[75]", "MAIN [4行]:エラー[75]"};
  for (std::size_t k = 0; k < opens.size(); ++k) {
    SCOPED_TRACE(steps[k]);
    platform::MemoryFileService fs;
    put_exchange_files(fs);
    fs.set_bytes(kCfg, "mine.def\r\n1\r\n\x1a");
    platform::FaultyFileService faulty(fs);
    faulty.fail_call(opens[k]);
    const Outcome outcome = run(faulty, "close\n");
    EXPECT_EQ(outcome.status, 75);
    EXPECT_NE(outcome.transcript.find(steps[k]), std::string::npos) << outcome.transcript;
    EXPECT_NE(outcome.transcript.find(kCfg), std::string::npos);
    EXPECT_EQ(fs.bytes(kCfg), "mine.def\r\n1\r\n\x1a");
  }
}

}  // namespace
}  // namespace penmap
