// The read-mes' tables of errors against the Help: every number the Help explains has its
// entry in README.md and in both languages of the Windows zip's README.txt, and no entry is
// for a number the Help does not explain.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help/error_help.h"
#include "help/explained_testing.h"

namespace penmap::help {
namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines after the one that is head, up to the first that ends (starts with) end.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& head,
                                 const std::regex& end) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& line : lines) {
    if (in && std::regex_search(line, end)) break;
    if (in) out.push_back(line);
    if (line == head) in = true;
  }
  EXPECT_TRUE(in) << head;
  return out;
}

std::set<int> numbers_in(const std::string& text) {
  std::set<int> numbers;
  const std::regex number("\\d+");
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
    numbers.insert(std::stoi(it->str()));
  }
  return numbers;
}

// README.md: the first cell of each row of the table, `…:エラー[N]` (also A, B).
std::set<int> readme_md_numbers() {
  const auto rows = section(lines_of(PENMAP_SOURCE_DIR "/README.md"),
                            "### When Penmap stops: the errors and what to do", std::regex("^#"));
  const std::regex cell("エラー\\[(\\d+)\\]|\\(also ([\\d, ]+)\\)");
  std::set<int> numbers;
  for (const std::string& row : rows) {
    if (!row.starts_with("| `")) continue;
    const std::string first = row.substr(0, row.find(" | "));
    for (std::sregex_iterator it(first.begin(), first.end(), cell), end; it != end; ++it) {
      for (const int n : numbers_in(it->str())) numbers.insert(n);
    }
  }
  return numbers;
}

// README.txt: each entry starts after two blanks with its numbers ("63、75、55", "7, 66").
std::set<int> readme_txt_numbers(const std::string& head) {
  const auto lines = section(lines_of(PENMAP_SOURCE_DIR "/platform/win32/README-Windows.txt"), head,
                             std::regex("^\\S"));
  const std::regex entry("^  (\\d+(?:(?:、|, )\\d+)*)  ");
  std::set<int> numbers;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    for (const int n : numbers_in(m[1].str())) numbers.insert(n);
  }
  return numbers;
}

TEST(ReadmeErrors, TablesHoldEveryNumberTheHelpExplains) {
  const std::vector<int> explained = explained_numbers();
  const std::set<int> help(explained.begin(), explained.end());
  EXPECT_TRUE(help.contains(54));
  EXPECT_TRUE(help.contains(62));
  EXPECT_EQ(readme_md_numbers(), help) << "README.md";
  EXPECT_EQ(readme_txt_numbers("エラーで止まったとき"), help) << "README.txt, in Japanese";
  EXPECT_EQ(readme_txt_numbers("When Penmap stops"), help) << "README.txt, in English";
}

}  // namespace
}  // namespace penmap::help
