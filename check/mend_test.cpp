#include "check/mend.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/memory/memory_file_service.h"

namespace penmap::check {
namespace {

TEST(MendedBytes, EveryLoneLineFeedGetsItsCrAndNothingElseChanges) {
  struct Case {
    std::string bytes;
    bool prev_cr;
    std::string want;
  } cases[] = {
      {"a\nb\n", false, "a\r\nb\r\n"},
      {"a\r\nb\nc\r\n", false, "a\r\nb\r\nc\r\n"},
      {"\nx", false, "\r\nx"},
      {"\nx", true, "\nx"},  // the CR ended the piece before
      {"a\rb\n\x1a", false, "a\rb\r\n\x1a"},
      {std::string("a\r\0\n", 4), false, std::string("a\r\0\r\n", 5)},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    std::string once;
    append_mended(c.bytes, c.prev_cr, once);
    EXPECT_EQ(once, c.want);
    std::string twice;
    EXPECT_EQ(append_mended(once, c.prev_cr, twice), 0u);
    EXPECT_EQ(twice, once);
  }
}

// A folder in memory whose read-only names the test chooses.
class Folder : public platform::MemoryFileService {
 public:
  std::string read_only;
  bool is_read_only(std::string_view name) override { return name == read_only; }
};

struct Mend {
  int status;
  std::string said;
};

Mend mend(platform::FileService& fs) {
  std::string said;
  Output out([&](std::string_view text) {
    said += text;
    return true;
  });
  const int status = mend_line_ends(fs, out);
  return {status, said};
}

TEST(MendLineEnds, MendsBothExchangeFilesOnceAndKeepsTheirEnds) {
  struct Case {
    const char* name;
    std::string pt, txt;  // before
    std::string pt_after, txt_after;
  } cases[] = {
      {"LF only, no end byte", "/ 1\n/ 2\n", "h\nx\n", "/ 1\r\n/ 2\r\n", "h\r\nx\r\n"},
      {"lone LFs in CR LF lines, an end byte", "/ 1\r\n/ 2\n/ 3\r\n\x1a", "h\r\n",
       "/ 1\r\n/ 2\r\n/ 3\r\n\x1a", "h\r\n"},
      {"a header whose first line holds an LF", "/ 1\r\n", "h\nscale\r\nx\r\n", "/ 1\r\n",
       "h\r\nscale\r\nx\r\n"},
      {"an end byte inside the file stays a byte of it", "a\n\x1a\nb\n", "h\r\n",
       "a\r\n\x1a\r\nb\r\n", "h\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder fs;
    fs.set_bytes("kuv_temp.pt", c.pt);
    fs.set_bytes("kuv_temp.txt", c.txt);
    EXPECT_EQ(mend(fs).status, 0);
    EXPECT_EQ(fs.bytes("kuv_temp.pt"), c.pt_after);
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), c.txt_after);
    // Nothing of its own is left, and a second mend changes nothing.
    EXPECT_EQ(fs.all_names(), (std::set<std::string>{"kuv_temp.pt", "kuv_temp.txt"}));
    const std::string pt_version = fs.version("kuv_temp.pt");
    const Mend again = mend(fs);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(fs.version("kuv_temp.pt"), pt_version);
    EXPECT_NE(again.said.find("kuv_temp.pt: 行の終わりは CR LF です"), std::string::npos)
        << again.said;
  }
}

// What the conversion refuses is refused before anything is written; a missing file is told.
TEST(MendLineEnds, RefusesWhatTheConversionRefuses) {
  {
    Folder fs;
    fs.set_bytes("kuv_temp.pt", "a\nb\n");
    fs.set_bytes("kuv_temp.txt", "h\n");
    fs.read_only = "kuv_temp.pt";
    const Mend m = mend(fs);
    EXPECT_EQ(m.status, 75);
    EXPECT_EQ(fs.bytes("kuv_temp.pt"), "a\nb\n");
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "h\n");  // not looked at after the first stop
  }
  {
    Folder fs;
    fs.set_bytes("kuv_temp.pt", "a\r\n");
    fs.set_bytes("kuv_temp.txt", "h\nx\r\n");
    // Another conversion holds the folder's run lock.
    const auto other_run = fs.lock_folder_of("kuv_temp.pt");
    ASSERT_NE(other_run, nullptr);
    const Mend m = mend(fs);
    EXPECT_EQ(m.status, 64);
    EXPECT_NE(m.said.find("ほかの Penmap がいま変換しています"), std::string::npos) << m.said;
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "h\nx\r\n");
  }
  {
    Folder fs;
    fs.set_bytes("kuv_temp.txt", "h\nx\r\n");
    const Mend m = mend(fs);
    EXPECT_EQ(m.status, 0);
    EXPECT_NE(m.said.find("kuv_temp.pt: ありません"), std::string::npos) << m.said;
    EXPECT_EQ(fs.bytes("kuv_temp.txt"), "h\r\nx\r\n");
  }
}

// Another program exports the drawing anew between the look at it and its rewrite: the
// export is left as it stands, the repair says so (75), and no new file of its own stays.
TEST(MendLineEnds, ADrawingExportedAnewMeanwhileIsLeftAsItStands) {
  class ExportedMeanwhile : public Folder {
   public:
    std::string export_bytes;
    std::unique_ptr<platform::File> open(std::string_view name, platform::OpenKind kind) override {
      if (name == "kuv_temp.pt" && kind == platform::OpenKind::kRead && ++reads_ == 2) {
        set_bytes("kuv_temp.pt", export_bytes);
      }
      return Folder::open(name, kind);
    }

   private:
    int reads_ = 0;
  };
  for (const std::string exported : {"/ 9\n/ 8\n", "/ 9\n/ 8\n/ 7\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(exported));
    ExportedMeanwhile fs;
    fs.export_bytes = exported;
    fs.set_bytes("kuv_temp.pt", "/ 1\n/ 2\n");
    fs.set_bytes("kuv_temp.txt", "h\r\n");
    const Mend m = mend(fs);
    EXPECT_EQ(m.status, 75) << m.said;
    EXPECT_EQ(fs.bytes("kuv_temp.pt"), exported);
    EXPECT_TRUE(fs.names_starting_with("kuv_temp.pt.").empty());
  }
}

}  // namespace
}  // namespace penmap::check
