// load_table on the run-time: the fallback and its message, the open's error where no fallback is
// wanted, the message and the end for a file without a pair, and the steps the error report
// shows.
#include "app/load_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "errors/error_meaning.h"
#include "platform/headless/headless_runtime.h"
#include "platform/memory/memory_file_service.h"
#include "testing/error_of.h"
#include "testing/faulty_file_service.h"
#include "testing/raised.h"

namespace penmap {
namespace {

class LoadTableTest : public ::testing::Test {
 protected:
  LoadTableTest() : rt_({}, transcript_, fs_), files_(faulty_) {}

  // Loads name; returns the exit status when the load ended the program, else -1.
  int load(std::string name) {
    def_file_ = std::move(name);
    try {
      loaded_ = load_table(def_file_, tables_, files_, rt_);
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }
  std::vector<std::pair<int, int>> rows() const {
    std::vector<std::pair<int, int>> out;
    for (const Pair& pair : tables_.pairs()) out.emplace_back(pair.colour, pair.width);
    return out;
  }

  std::ostringstream transcript_;
  platform::MemoryFileService fs_;
  platform::FaultyFileService faulty_{fs_};
  platform::HeadlessRuntime rt_;
  text::TextFiles files_;
  std::string def_file_;
  std::string loaded_;  // the file whose pairs the last load gave
  PairTables tables_;
};

// A file that cannot be read falls back on the default file's pairs, and a message box says which
// file could not be read and why.
TEST_F(LoadTableTest, FallbackToTheDefaultFileIsShown) {
  fs_.set_bytes(std::string(kDefaultDefFile), "5 6\r\n");
  fs_.set_bytes("locked.def", "1 2\r\n");
  faulty_.deny("locked.def");
  const struct {
    std::string name;
    int error;
  } cases[] = {{"", err::kBadFileName},
               {"missing.def", err::kFileNotFound},
               {"locked.def", err::kAccessDenied},
               {"bad*name.def", err::kBadFileName}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transcript_.str("");
    EXPECT_EQ(load(c.name), -1);
    // The choice stays; the pairs are the default file's.
    EXPECT_EQ(def_file_, c.name);
    EXPECT_EQ(loaded_, kDefaultDefFile);
    EXPECT_EQ(rows(), (std::vector<std::pair<int, int>>{{5, 6}}));
    const std::string shown = transcript_.str();
    EXPECT_NE(shown.find("\"event\":\"message\",\"caption\":\"定義ファイルを読めません\""),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("定義ファイル「" + c.name + "」を読めません。"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(std::string(error_meaning_utf8(c.error))), std::string::npos) << shown;
    EXPECT_NE(shown.find("「標準色太.def」の組を使います"), std::string::npos) << shown;
  }
}

// At a conversion no other table stands in: the open's error is raised, nothing is shown
// and the tables and definition_file stay as they were.
TEST_F(LoadTableTest, UnreadableFileRaisesWhereNoFallbackIsWanted) {
  fs_.set_bytes(std::string(kDefaultDefFile), "5 6\r\n");
  fs_.set_bytes("mine.def", "1 2\r\n");
  EXPECT_EQ(load("mine.def"), -1);
  fs_.set_bytes("locked.def", "3 4\r\n");
  faulty_.deny("locked.def");
  transcript_.str("");
  for (const auto& [name, error] : {std::pair<std::string, int>{"missing.def", err::kFileNotFound},
                                    {"locked.def", err::kAccessDenied}}) {
    std::string def = name;
    EXPECT_EQ(error_of([&] { load_table(def, tables_, files_, rt_, Unreadable::kRaise); }), error);
    EXPECT_EQ(def, name);
  }
  EXPECT_EQ(rows(), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(transcript_.str(), "");
}

TEST_F(LoadTableTest, DefaultFileUnreadableIsTheOpensError) {
  for (bool present : {false, true}) {
    platform::MemoryFileService fs;
    platform::FaultyFileService faulty(fs);
    std::ostringstream out;
    platform::HeadlessRuntime rt({}, out, fs);
    text::TextFiles files(faulty);
    if (present) {
      fs.set_bytes(std::string(kDefaultDefFile), "1 2\r\n");
      faulty.deny(std::string(kDefaultDefFile));
    }
    std::string def = "other.def";
    ErrorSubject subject;
    try {
      load_table(def, tables_, files, rt);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), present ? err::kAccessDenied : err::kFileNotFound);
      subject = e.subject();
    }
    // The report names the default file, at the open.
    EXPECT_EQ(rt.module(), "GETBJ");
    EXPECT_EQ(rt.line(), 2);
    EXPECT_EQ(subject.file, kDefaultDefFile);
    EXPECT_EQ(subject.role, FileRole::kDefinition);
  }
}

TEST_F(LoadTableTest, NoPairShowsTheMessageAndEndsWithStatus1) {
  for (std::string content : {"", "\x1a", "! only a comment\r\n", "4 4 4 4\r\n8,2\r\n"}) {
    fs_.set_bytes("bad.def", content);
    transcript_.str("");
    EXPECT_EQ(load("bad.def"), 1);
    EXPECT_EQ(def_file_, "bad.def");
    EXPECT_EQ(rt_.line(), 6);
    EXPECT_NE(
        transcript_.str().find("{\"event\":\"message\",\"caption\":\"設定ファイルが変なのよ(-_-)\","
                               "\"text\":\"エディターで編集してね(^_^)\""),
        std::string::npos)
        << transcript_.str();
  }
}

// The error report of a line's error: GETBJ's step 4, the file and the line it stopped on.
TEST_F(LoadTableTest, ALinesErrorIsReportedAtStep4WithItsLine) {
  fs_.set_bytes("bad.def", "7 1\r\n! note\r\n1 99999\r\n3 2\r\n");
  def_file_ = "bad.def";
  const auto load = [&] { load_table(def_file_, tables_, files_, rt_); };
  EXPECT_EQ(raised(load), Raised(err::kOverflow, FileRole::kDefinition, "bad.def", 3));
  EXPECT_EQ(rt_.module(), "GETBJ");
  EXPECT_EQ(rt_.line(), 4);
}

}  // namespace
}  // namespace penmap
