// penmap-check end to end: the real program in a fresh folder; it must leave the folder as
// it found it.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/e2e_support.h"

namespace penmap::e2e {
namespace {

struct CheckRun {
  int status = -1;
  std::vector<std::string> lines;  // standard output
};

CheckRun run_check(const Folder& folder, const std::string& args) {
  const std::string command =
      "cd '" + folder.path() + "' && exec '" PENMAP_CHECK_PATH "' " + args + " 2>/dev/null";
  CheckRun run;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return run;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  const int wait_status = ::pclose(out);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

// A definition file in code page 932 with a few typical mistakes: 8,2 and 1.5 4.
constexpr std::string_view kMine = "! \x8e\xe6\x88\xf8\x90\xe6 A\r\n7 1\r\n8,2\r\n1.5 4\r\n";

TEST(CheckE2e, TheFileTheSettingsNameInUtf8) {
  Folder dir;
  dir.write("Penmap.cfg", "mine.def\r\n 1 \r\n\x1a");
  dir.write("mine.def", kMine);
  const auto before = dir.names();
  const CheckRun run = run_check(dir, "");
  EXPECT_EQ(run.status, 3);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], "定義ファイル: mine.def（Penmap.cfg の 1 行目）");
  EXPECT_EQ(run.lines[1], "2行目: 7 1");
  EXPECT_EQ(run.lines.back(), "指摘 2 件（終了コード 3）");
  EXPECT_EQ(dir.names(), before);
  EXPECT_EQ(dir.read("mine.def"), kMine);
  EXPECT_EQ(dir.read("Penmap.cfg"), "mine.def\r\n 1 \r\n\x1a");
}

TEST(CheckE2e, JsonLines) {
  Folder dir;
  dir.write("mine.def", kMine);
  const CheckRun run = run_check(dir, "--json mine.def");
  EXPECT_EQ(run.status, 3);
  ASSERT_EQ(run.lines.size(), 7u);  // the file, three lines, two rows, the summary
  for (const std::string& line : run.lines) {
    EXPECT_TRUE(line.starts_with("{\"") && line.ends_with("}")) << line;
  }
  EXPECT_EQ(run.lines[0], "{\"kind\":\"file\",\"name\":\"mine.def\",\"source\":\"argument\"}");
  EXPECT_TRUE(run.lines[2].starts_with(
      "{\"line\":3,\"kind\":\"ignored\",\"reason\":\"one_field\",\"fields\":1,\"text\":\"8,2\""))
      << run.lines[2];
  EXPECT_EQ(run.lines[6], "{\"kind\":\"summary\",\"pairs\":2,\"findings\":2,\"status\":3}");
}

TEST(CheckE2e, ExitStatuses) {
  struct Case {
    std::string name, def, args;
    int status;
  } cases[] = {
      {"clean", "7 1\r\n", "t.def", 0},
      {"no pair", "! 7 1\r\n", "t.def", 1},
      {"a number out of range", "32768 1\r\n", "t.def", 6},
      {"missing", "7 1\r\n", "other.def", 63},
      {"two files", "7 1\r\n", "t.def t.def", 2},
      {"an unknown option", "7 1\r\n", "--fix t.def", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    dir.write("t.def", c.def);
    EXPECT_EQ(run_check(dir, c.args).status, c.status);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.def"});
  }
}

// The start writes the default file anew before it is read, also when the settings name it
// by its full path: an edited copy is told, the default pairs are checked.
TEST(CheckE2e, TheDefaultFileByItsFullPath) {
  Folder dir;
  const std::string def = "\xe6\xa8\x99\xe6\xba\x96\xe8\x89\xb2\xe5\xa4\xaa.def";  // 標準色太.def
  dir.write(def, "7 1\r\n");
  const std::string cp932_def = "\x95W\x8f\x80\x90\x46\x91\xbe.def";
  dir.write("Penmap.cfg", cp932_def + "\r\n");
  const CheckRun relative = run_check(dir, "--json");
  dir.write("Penmap.cfg", dir.path() + "/" + cp932_def + "\r\n");
  const CheckRun full = run_check(dir, "--json");
  for (const CheckRun* run : {&relative, &full}) {
    EXPECT_EQ(run->status, 3);
    ASSERT_FALSE(run->lines.empty());
    EXPECT_EQ(run->lines.back(), "{\"kind\":\"summary\",\"pairs\":6,\"findings\":1,\"status\":3}");
  }
  EXPECT_EQ(dir.read(def), "7 1\r\n");
}

// The tool writes the default definition file at every start; the check does not.
TEST(CheckE2e, WritesNoDefaultFile) {
  Folder dir;
  const CheckRun run = run_check(dir, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace penmap::e2e
