// The look at the exchange files' line ends before a conversion: what it reads of them.
#include "run/line_end_refusal.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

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

// A big drawing is read once whole for its lone line feeds, and once more only when it holds
// one; a drawing of line feeds only is refused after one reading.
TEST(LineEndRefusal, ReadsTheDrawingOnceUnlessItHoldsALoneLineFeed) {
  constexpr std::size_t kLines = 200000;
  struct Case {
    const char* name;
    std::string line_end;
    std::string last_line;  // the drawing's last line, after kLines records
    int error;
    int readings;  // how many times the whole drawing is read
  } cases[] = {
      {"CR LF", "\r\n", "", 0, 1},
      {"LF only", "\n", "", 62, 1},
      {"CR LF, a lone LF at the end that joins no record", "\r\n", "ch a\nb\r\n", 0, 2},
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
    EXPECT_EQ(fs.bytes_read["kuv_temp.pt"], c.readings * drawing.size());
  }
}

// The first line of the drawing in which a lone LF joins records is refused, told by its
// number; a lone LF that joins none, or one inside a record that keeps its field count,
// converts as before.
TEST(LineEndRefusal, TellsTheFirstLineInWhichALoneLineFeedJoinsRecords) {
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
    CountingFolder fs;
    fs.set_bytes("kuv_temp.pt", c.drawing);
    fs.set_bytes("kuv_temp.txt", "h\r\n");
    try {
      run::refuse_lost_line_ends(fs);
      EXPECT_EQ(c.line, 0);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 62);
      EXPECT_EQ(e.subject().role, FileRole::kDrawing);
      EXPECT_EQ(e.subject().line, c.line);
    }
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
