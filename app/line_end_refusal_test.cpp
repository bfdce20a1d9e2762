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

// A big drawing is read only as far as its first CR LF; one without any is read once whole.
TEST(LineEndRefusal, ReadsTheDrawingOnlyUntilItsAnswerIsDecided) {
  constexpr std::size_t kLines = 200000;
  struct Case {
    const char* name;
    std::string line_end;
    int error;
    bool whole;  // the whole drawing is read (once)
  } cases[] = {
      {"CR LF", "\r\n", 0, false},
      {"LF only", "\n", 62, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drawing;
    for (std::size_t i = 0; i < kLines; ++i) drawing += "/ 1 2 3 4 5 7 6 7 9" + c.line_end;
    CountingFolder fs;
    fs.set_bytes("kuv_temp.pt", drawing);
    fs.set_bytes("kuv_temp.txt", "h\r\nscale\r\n");
    EXPECT_EQ(refusal_over(fs), c.error);
    if (c.whole) {
      EXPECT_EQ(fs.bytes_read["kuv_temp.pt"], drawing.size());
    } else {
      EXPECT_LE(fs.bytes_read["kuv_temp.pt"], 64u * 1024);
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
