// The chosen definition file through one session: a start that cannot read it shows the
// default pairs and the choice with a note; the conversion loads the choice again and, when
// it can be read by then, converts with it and shows it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/program.h"
#include "platform/headless/headless_runtime.h"
#include "platform/headless/scenario.h"
#include "platform/memory/memory_file_service.h"

namespace penmap {
namespace {

// Files in memory where the first opens of one name fail as a file held by another program.
class HeldAtFirst : public platform::MemoryFileService {
 public:
  std::string held;
  int refusals = 0;  // how many opens of held fail before it can be read

  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    if (name == held && refusals > 0) {
      --refusals;
      throw Error(err::kAccessDenied);
    }
    return MemoryFileService::open(name, kind);
  }
};

struct Session {
  int status;
  std::string transcript;
};

Session run(platform::FileService& fs, std::string_view scenario) {
  std::ostringstream transcript;
  platform::HeadlessRuntime rt(platform::parse_scenario(scenario), transcript, fs);
  const int status = run_penmap(rt, fs);
  return {status, transcript.str()};
}

// The exchange files, and the definition file def with the pair 7 4.
void put_files(platform::MemoryFileService& fs, const std::string& def) {
  fs.set_bytes(def, "7 4\r\n");
  fs.set_bytes("kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\r\n");
  fs.set_bytes("kuv_temp.txt", "h\r\n");
}

// The transcript's line of TEXT1 showing shown (UTF-8).
std::string label(std::string_view shown) {
  return "{\"event\":\"text\",\"control\":\"TEXT1\",\"text\":\"" + std::string(shown) + "\"}";
}

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

TEST(ChosenDefinitionFile, ReadableAgainAtTheConversionIsUsedAndShown) {
  HeldAtFirst fs;
  fs.held = "mine.def";
  fs.refusals = 1;
  put_files(fs, "mine.def");
  fs.set_bytes("Penmap.cfg", "mine.def\r\n 1 \r\n\x1a");
  const Session s = run(fs, "click BUTTON1\n");
  EXPECT_EQ(s.status, 0) << s.transcript;
  // The choice, the message, the choice with its note, then the choice once it is read.
  const std::size_t chosen = s.transcript.find(label("mine.def"));
  const std::size_t message = s.transcript.find("\"event\":\"message\"");
  const std::size_t unreadable = s.transcript.find(label("mine.def（読めません）"));
  const std::size_t read = s.transcript.find(label("mine.def"), chosen + 1);
  EXPECT_LT(chosen, message) << s.transcript;
  EXPECT_LT(message, unreadable) << s.transcript;
  ASSERT_NE(read, std::string::npos) << s.transcript;
  EXPECT_LT(unreadable, read) << s.transcript;
  EXPECT_EQ(s.transcript.find(label("標準色太.def")), std::string::npos) << s.transcript;
  EXPECT_EQ(count(s.transcript, "\"event\":\"message\""), 1u) << s.transcript;
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/\t 1 2 3 4 5 7 6 7 4\r\n\x1a");
  EXPECT_EQ(fs.bytes("Penmap.cfg"), "mine.def\r\n 1 \r\n\x1a");
}

// The label and the option button show the settings before any message box of the start
// stands over the form: a chosen file that cannot be read, a file without a pair.
TEST(ChosenDefinitionFile, SettingsShowBeforeTheStartsMessage) {
  struct Case {
    const char* name;
    const char* definition;  // what mine.def holds
    int refusals;            // opens of mine.def that fail
    int status;
  } cases[] = {
      {"cannot be read", "7 4\r\n", 1, 0},
      {"no pair", "7\r\n", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldAtFirst fs;
    fs.held = "mine.def";
    fs.refusals = c.refusals;
    put_files(fs, "mine.def");
    fs.set_bytes("mine.def", c.definition);
    fs.set_bytes("Penmap.cfg", "mine.def\r\n 2 \r\n\x1a");
    const Session s = run(fs, "close\n");
    EXPECT_EQ(s.status, c.status) << s.transcript;
    const std::size_t message = s.transcript.find("\"event\":\"message\"");
    ASSERT_NE(message, std::string::npos) << s.transcript;
    EXPECT_LT(s.transcript.find(label("mine.def")), message) << s.transcript;
    EXPECT_LT(s.transcript.find("{\"event\":\"check\",\"control\":\"RADIO2\",\"state\":1}"),
              message)
        << s.transcript;
  }
}

// A choice in the dialog that cannot be read is still the choice: stored at once, and the
// conversion stops with its error instead of using the default pairs the form shows.
TEST(ChosenDefinitionFile, ChoiceThatCannotBeReadIsKeptAndStopsTheConversion) {
  HeldAtFirst fs;
  fs.held = "/mem/mine.def";
  fs.refusals = 2;
  put_files(fs, "/mem/mine.def");
  const Session s = run(fs, "click BUTTON2\nchoose mine.def\nclick BUTTON1\n");
  EXPECT_EQ(s.status, 75) << s.transcript;
  EXPECT_EQ(fs.bytes("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n");
  EXPECT_EQ(fs.bytes("Penmap.cfg"), "/mem/mine.def\r\n 1 \r\n\x1a");
}

}  // namespace
}  // namespace penmap
