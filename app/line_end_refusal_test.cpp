// The line ends that would lose data: the look at the exchange files before a conversion,
// what it reads of them, and the record loop's stop at a lone line feed that joins records.
#include "run/line_end_refusal.h"

#include <gtest/gtest.h>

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

// Files in memory that count the bytes read from each name.
class CountingFolder : public platform::MemoryFileService {
 public:
  std::map<std::string, std::uint64_t, std::less<>> bytes_read;

  std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
    return std::make_unique<platform::CountedFile>(MemoryFileService::open(name, kind), nullptr,
                                                   &bytes_read[std::string(name)]);
  }
};

// The error number refuse_lost_line_ends raises over fs, 0 when none.
int refusal_over(platform::FileService& fs) {
  try {
    run::refuse_lost_line_ends(fs);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// A drawing of CR LF lines is told by its first piece, however big; a drawing of line
// feeds only is refused after one reading.
TEST(LineEndRefusal, ReadsOnlyTheFirstPieceOfADrawingOfCrLfLines) {
  constexpr std::size_t kLines = 200000;
  constexpr std::uint64_t kFirstPiece = 64 * 1024;
  struct Case {
    const char* name;
    std::string line_end;
    std::string last_line;  // the drawing's last line, after kLines records
    int error;
    bool whole;  // the whole drawing read, else its first piece
  } cases[] = {
      {"CR LF", "\r\n", "", 0, false},
      {"LF only", "\n", "", 62, true},
      {"CR LF, a lone LF at the end", "\r\n", "/ 1 2 3 4 5 7 6 7 9\n/ 1 2 3 4 5 7 6 7 9\r\n", 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drawing;
    for (std::size_t i = 0; i < kLines; ++i) drawing += "/ 1 2 3 4 5 7 6 7 9" + c.line_end;
    drawing += c.last_line;
    CountingFolder fs;
    fs.set_bytes("kuv_temp.pt", drawing);
    fs.set_bytes("kuv_temp.txt", "h\r\nscale\r\n");
    EXPECT_EQ(refusal_over(fs), c.error);
    EXPECT_EQ(fs.bytes_read["kuv_temp.pt"], c.whole ? drawing.size() : kFirstPiece);
  }
}

// The record loop stops at the first line in which a lone LF joins records (62, told by its
// number, at the loop's step), and the files are as they were; a lone LF that joins none, or
// one inside a record that keeps its field count, converts as before.
TEST(LineEndRefusal, TheRecordLoopStopsAtTheFirstLineInWhichALoneLineFeedJoinsRecords) {
  const std::string r = "/ 1 2 3 4 5 7 6 7 9";
  struct Case {
    const char* name;
    std::string drawing;
    int line;  // the line refused; 0 for none
  } cases[] = {
      {"two records joined", r + "\r\n" + r + "\n" + r + "\r\n", 2},
      {"a record after text", "ch a\n" + r + "\r\n" + r + "\n" + r + "\r\n", 1},
      {"the first of two lines", r + "\r\nx\n" + r + "\r\n" + r + "\n" + r + "\r\n", 2},
      {"a record before a lone LF at the end of the file", r + "\r\n" + r + "\nzz", 2},
      {"an N record joined to text", "N 1 2 3 4 5 6\nch\r\n", 1},
      // The reader drops the NUL: the LF is not the CR's.
      {"an LF after CR NUL", r + std::string("\r\0\n", 3) + r + "\r\n", 2},
      {"text joined to text", r + "\r\nch a\nb\r\n", 0},
      {"a record with its field count, an LF among its blanks", "/ 1 2 3 4\n5 7 6 7 9\r\n", 0},
      {"a piece with another field count", r + " 1\nch\r\n", 0},
      {"a lone CR", r + "\r" + r + "\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService fs;
    fs.set_bytes("kuv_temp.pt", c.drawing);
    fs.set_bytes("kuv_temp.txt", "h\r\n");
    std::ostringstream transcript;
    platform::HeadlessRuntime rt(platform::parse_scenario("click BUTTON1\n"), transcript, fs);
    Program p(rt, fs);
    const int status = run_penmap(p);
    if (c.line == 0) {
      EXPECT_EQ(status, 0) << transcript.str();
      continue;
    }
    EXPECT_EQ(status, 62);
    ASSERT_TRUE(p.failure);
    EXPECT_EQ(p.failure->subject().role, FileRole::kDrawing);
    EXPECT_EQ(p.failure->subject().line, c.line);
    EXPECT_NE(transcript.str().find("MAINFORM [6"), std::string::npos) << transcript.str();
    EXPECT_EQ(fs.bytes("kuv_temp.pt"), c.drawing);
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "h\r\n");
  }
}

// Names that bear no file are left to the run's steps, which report them where they meet them.
TEST(LineEndRefusal, MissingExchangeFilesAreNotItsToReport) {
  CountingFolder fs;
  EXPECT_EQ(refusal_over(fs), 0);
  fs.set_bytes("kuv_temp.pt", "a\nb\n");
  EXPECT_EQ(refusal_over(fs), 62);
}

}  // namespace
}  // namespace penmap
