// penmap-check --drawing held against the real conversion, one case for each kind of
// drawing and folder: what the report claims (the status, whether the drawing is converted,
// how many lines change) is what penmap-headless then does in a copy of the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "tests/check_run.h"

namespace penmap::e2e {
namespace {

constexpr std::string_view kPairs = "7 1\r\n3 2\r\n8 0\r\n";
const std::string kHeader = "header\r\nline 2\r\n";

// The value of "name": in a JSON object, as its text.
std::string json_value(const std::string& object, const std::string& name) {
  const std::size_t at = object.find("\"" + name + "\":");
  if (at == std::string::npos) return {};
  const std::size_t begin = at + name.size() + 3;
  return object.substr(begin, object.find_first_of(",}", begin) - begin);
}

// The lines of a file's bytes, split at CR LF, without a final 0x1A.
std::vector<std::string> crlf_lines(std::string bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  std::vector<std::string> out;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    out.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The folder's files with their bytes, and its folders.
std::map<std::string, std::string> contents(const Folder& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& name : dir.names()) {
    out[name] = std::filesystem::is_directory(dir.full(name)) ? "(folder)" : dir.read(name);
  }
  return out;
}

// A file held open for writing by another process, its writer's lock taken; "." the folder,
// whose lock is a live run's.
class HeldFile {
 public:
  HeldFile(const Folder& dir, const std::string& name)
      : fd_(::open(dir.full(name).c_str(), (name == "." ? O_RDONLY : O_RDWR) | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  int fd_;
};

TEST(CheckDrawingE2e, TheReportSaysWhatTheConversionDoes) {
  const std::string record = "/\t 1 2 3 4 1 7 0 0 5\r\n";
  struct Case {
    std::string name;
    std::string drawing;
    std::map<std::string, std::string> others = {};  // further files of the folder
    std::optional<std::string> header = std::string(kHeader);
    std::string settings_direction = " 1 ";
    int status = 0;
    std::string said = {};  // a line of the text report
    std::vector<std::string> folders = {};
    std::string drawing_arg = {};        // the drawing as penmap-check is given it
    std::vector<std::string> held = {};  // files of others held by a live run
    // Where the report says the direction comes from (empty: not looked at), and its line of
    // the text report.
    std::string direction_source = "settings";
    std::string direction_said = {};
  } cases[] = {
      {"every colour paired", record + "/\t 1 2 3 4 1 3 0 0 2\r\n", {}},
      {"a colour without a pair",
       record + "/\t 1 2 3 4 1 9 0 0 5\r\n",
       {},
       kHeader,
       " 1 ",
       3,
       "  色 9: 1 レコード → 対応なし: 太さは変わりません"},
      {"a colour that rounds to a paired one",
       "/\t 1 2 3 4 1 7.5 0 0 5\r\n",
       {},
       kHeader,
       " 1 ",
       3,
       "  色 8: 1 レコード → 太さ 0"},
      {"a width that rounds, and records in another form",
       "/ 1 2 3 4 1 9 0 0 0.5\r\n/  1 2 3 4 1 9 0 0 2\r\n",
       {},
       kHeader,
       " 1 ",
       3,
       "太さが整数ではないので、丸めた数で書き直されるレコード: 1（1 行目）: "
       "丸めたあとの数で読まれ、"
       "書き直されます（ちょうど半分は四捨五入ではなく偶数のほうへ: 0.5 は 0、1.5 は 2）"},
      {"direction 2",
       "/\t 1 2 3 4 1 9 0 0 2\r\n/\t 1 2 3 4 1 9 0 0 4\r\n",
       {},
       kHeader,
       " 2 ",
       3,
       "  太さ 4: 1 レコード → 対応なし: 色は変わりません"},
      {"a record with a field too few, and one that is no number",
       record + "/\t 1 2 3 1 7 0 0 5\r\n/\t 1 2 3 4 1 x 0 0 5\r\n",
       {},
       kHeader,
       " 1 ",
       3},
      {"a record out of range stops the run, and the lines are the whole file's",
       record + "/\t 1 2 3 4 1 7 0 0 40000\r\n" + record,
       {},
       kHeader,
       " 1 ",
       6,
       "行: 3（ファイル全体）、レコード: 2"},
      {"a line too long to read stops the run at it",
       record + std::string(40000, 'x') + "\r\n" + record,
       {},
       kHeader,
       " 1 ",
       15},
      {"a drawing of line feeds only",
       "/\t 1 2 3 4 1 7 0 0 5\n/\t 1 2 3 4 1 3 0 0 5\n",
       {},
       kHeader,
       " 1 ",
       62},
      {"a line feed in the header's first line",
       record,
       {},
       std::string("header\nline 2\r\n"),
       " 1 ",
       62},
      {"a left-over working copy of the drawing",
       record,
       {{"kuv_temp.pt1", record}},
       kHeader,
       " 1 ",
       64},
      {"a left-over working copy of the header",
       record,
       {{"kuv_temp.tmp", "old\r\n"}},
       kHeader,
       " 1 ",
       64},
      {"no header", record, {}, std::nullopt, " 1 ", 63},
      {"an empty header", record, {}, std::string(), " 1 ", 54},
      {"an empty header and a record that stops the run first",
       "/\t 1 2 3 4 1 40000 0 0 5\r\n",
       {},
       std::string(),
       " 1 ",
       6,
       "変換は止まります: 止まる理由が 2 個あります（変換は 1 番目の理由で止まります）"},
      {.name = "the run's drawing by another name, and no header",
       .drawing = record,
       .header = std::nullopt,
       .status = 63,
       .drawing_arg = " ./kuv_temp.pt"},
      // The record loop stops at its line, before anything changes.
      {.name = "a line feed without CR joining two records",
       .drawing = record + "/\t 1 2 3 4 1 3 0 0 5\n/\t 1 2 3 4 1 3 0 0 5\r\n",
       .status = 62,
       .said = "止まる理由 1: kuv_temp.pt の 2 行目: エラー 62: 改行が CR LF でない行があり、"
               "そのまま変換すると行が失われるか変換されません"},
      {.name = "another run in the folder, with its new file beside the drawing",
       .drawing = record,
       .others = {{"kuv_temp.pt.penmap-0123456789abcdef.new", "half"}},
       .status = 64,
       .held = {".", "kuv_temp.pt.penmap-0123456789abcdef.new"}},
      // Only a live run holds the run lock: a new file another process holds is left.
      {.name = "a new file another process holds beside the header",
       .drawing = record,
       .others = {{"kuv_temp.txt.penmap-0123456789abcdef.new", "half"}},
       .held = {"kuv_temp.txt.penmap-0123456789abcdef.new"}},
      // The run removes it; the check leaves it.
      {.name = "a dead run's new file beside the drawing",
       .drawing = record,
       .others = {{"kuv_temp.pt.penmap-0123456789abcdef.new", "half"}}},
      // What stops the start or the load of the table comes first.
      {.name = "the settings name a definition file that is missing",
       .drawing = record,
       .others = {{"Penmap.cfg", "missing.def\r\n1\r\n"}},
       .status = 63},
      {.name = "a direction out of range stops every start",
       .drawing = record,
       .settings_direction = "99999",
       .status = 6,
       .said = "定義ファイル: なし（Penmap は起動のとき Penmap.cfg "
               "で止まるので、定義ファイルを読みません）",
       .direction_source = "unreadable",
       .direction_said = "変換の向き: なし（Penmap は起動のとき Penmap.cfg の 2 "
                         "行目の向きを読めずに止まります）"},
      {.name = "no direction in the settings",
       .drawing = record,
       .others = {{"Penmap.cfg", "mine.def\r\n"}},
       .direction_source = "default",
       .direction_said = "変換の向き: 1 JW(色)->Ku(太)（Penmap.cfg に向きがないので 1）"},
      {.name = "a default file that cannot be written",
       .drawing = record,
       .status = 75,
       .folders = {"標準色太.def"},
       .direction_source = {}},
      {.name = "a definition file without a pair",
       .drawing = record,
       .others = {{"mine.def", "! none\r\n"}},
       .status = 1},
      {.name = "a definition file whose number overflows",
       .drawing = record,
       .others = {{"mine.def", "7 1\r\n99999 2\r\n"}},
       .status = 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fill = [&](const Folder& dir) {
      dir.write("Penmap.cfg", "mine.def\r\n" + c.settings_direction + "\r\n\x1a");
      dir.write("mine.def", kPairs);
      dir.write("kuv_temp.pt", c.drawing);
      if (c.header) dir.write("kuv_temp.txt", *c.header);
      for (const auto& [name, bytes] : c.others) dir.write(name, bytes);
      for (const std::string& folder : c.folders) dir.make_folder(folder);
    };
    const auto hold = [&](const Folder& dir) {
      std::vector<std::unique_ptr<HeldFile>> held;
      for (const std::string& name : c.held) held.push_back(std::make_unique<HeldFile>(dir, name));
      return held;
    };
    Folder checked;
    fill(checked);
    const auto checked_held = hold(checked);
    const auto before_check = contents(checked);
    const CheckRun json = run_check(checked, "--drawing --json" + c.drawing_arg);
    const CheckRun text = run_check(checked, "--drawing" + c.drawing_arg);
    EXPECT_EQ(contents(checked), before_check);  // the check writes and removes nothing
    EXPECT_EQ(json.status, c.status);
    EXPECT_EQ(text.status, c.status);
    if (!c.said.empty()) {
      EXPECT_NE(std::find(text.lines.begin(), text.lines.end(), c.said), text.lines.end())
          << ::testing::PrintToString(text.lines);
    }
    if (!c.direction_said.empty()) {
      EXPECT_NE(std::find(text.lines.begin(), text.lines.end(), c.direction_said), text.lines.end())
          << ::testing::PrintToString(text.lines);
    }
    ASSERT_FALSE(json.lines.empty());
    if (!c.direction_source.empty()) {
      EXPECT_EQ(json_value(json.lines.front(), "direction_source"),
                "\"" + c.direction_source + "\"")
          << json.lines.front();
    }
    const std::string& summary = json.lines.back();
    ASSERT_TRUE(summary.starts_with("{\"kind\":\"summary\"")) << summary;
    // Every reason to stop is told, the first one with the status it stops with.
    int stops = 0;
    for (const std::string& line : json.lines) {
      if (!line.starts_with("{\"kind\":\"stop\"")) continue;
      if (stops++ == 0) {
        EXPECT_EQ(json_value(line, "error"), std::to_string(c.status));
      }
      EXPECT_NE(line.find("\"help\":\"【何が起きたか】"), std::string::npos) << line;
    }
    // A file without a pair ends the program with its message, not with an error.
    EXPECT_EQ(stops > 0, c.status != 0 && c.status != 3 && c.status != 1);

    Folder converted;
    fill(converted);
    const auto converted_held = hold(converted);
    const e2e::Run run = run_headless(converted, "click BUTTON1\n");
    EXPECT_EQ(run.status, c.status == 3 ? 0 : c.status) << run.err;
    const std::vector<std::string> before = crlf_lines(c.drawing);
    const std::vector<std::string> after = crlf_lines(converted.read("kuv_temp.pt"));
    if (json_value(summary, "converted") == "false") {
      EXPECT_EQ(converted.read("kuv_temp.pt"), c.drawing);
      EXPECT_EQ(json_value(summary, "changed"), "0");
      continue;
    }
    EXPECT_EQ(json_value(summary, "converted"), "true");
    ASSERT_EQ(after.size(), before.size());
    int rewritten = 0;
    for (std::size_t i = 0; i < before.size(); ++i) rewritten += before[i] != after[i] ? 1 : 0;
    EXPECT_EQ(json_value(summary, "rewritten"), std::to_string(rewritten));
  }
}

// Where the run stops before it reads the drawing, the summary counts no line and says that
// not every line was read; a start that stops before it reads the direction takes none.
TEST(CheckDrawingE2e, AStopBeforeTheDrawingTellsNoLineRead) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;
    std::vector<std::string> folders;
    int status;
    std::string direction_source;
  } cases[] = {
      {"a default file that cannot be written", {}, {"標準色太.def"}, 75, "none"},
      {"a settings file whose first line is too long",
       {{"Penmap.cfg", std::string(32768, 'm') + "\r\n2\r\n"}},
       {},
       15,
       "none"},
      {"a definition file whose number overflows",
       {{"mine.def", "7 1\r\n99999 2\r\n"}},
       {},
       6,
       "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("Penmap.cfg", "mine.def\r\n2\r\n");
    dir.write("mine.def", kPairs);
    dir.write("kuv_temp.pt", "/\t 1 2 3 4 1 7 0 0 5\r\n");
    dir.write("kuv_temp.txt", kHeader);
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    for (const std::string& folder : c.folders) dir.make_folder(folder);
    const CheckRun json = run_check(dir, "--drawing --json");
    EXPECT_EQ(json.status, c.status);
    ASSERT_FALSE(json.lines.empty());
    EXPECT_EQ(json_value(json.lines.front(), "direction_source"), "\"" + c.direction_source + "\"");
    EXPECT_EQ(json_value(json.lines.back(), "lines"), "0") << json.lines.back();
    EXPECT_EQ(json_value(json.lines.back(), "all_lines"), "false") << json.lines.back();
    const CheckRun text = run_check(dir, "--drawing");
    const std::string direction_said =
        c.direction_source == "none"
            ? "変換の向き: なし（Penmap は起動のとき、向きを読む前に止まります）"
            : "変換の向き: 2 Ku(太)->JW(色)（Penmap.cfg の 2 行目）";
    EXPECT_NE(std::find(text.lines.begin(), text.lines.end(), direction_said), text.lines.end())
        << ::testing::PrintToString(text.lines);
  }
}

// A drawing named from a folder below: the Help names the folder penmap-check works in, and
// the command it gives there, run as pasted, mends the drawing.
TEST(CheckDrawingE2e, TheHelpsCommandRunsInTheFolderItNames) {
  Folder dir;
  dir.make_folder("sub");
  dir.write("sub/d.pt", "/ 1 2 3 4 5 7 6 7 9\n/ 1 2 3 4 5 3 6 7 9\n");
  const CheckRun check = run_check(dir, "--drawing sub/d.pt");
  EXPECT_EQ(check.status, 62);  // line ends that would lose data
  const std::string sub = dir.full("sub");
  const std::string folder_line = "    作業フォルダー: " + sub.substr(0, sub.rfind('/'));
  EXPECT_NE(std::find(check.lines.begin(), check.lines.end(), folder_line), check.lines.end())
      << ::testing::PrintToString(check.lines);
  const auto command = std::find_if(check.lines.begin(), check.lines.end(), [](const auto& line) {
    return line.starts_with("        sed -i ");
  });
  ASSERT_NE(command, check.lines.end());
  EXPECT_EQ(run_shell(dir, command->substr(8)).status, 0);
  EXPECT_EQ(dir.read("sub/d.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 3 6 7 9\r\n");
}

}  // namespace
}  // namespace penmap::e2e
