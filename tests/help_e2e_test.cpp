// The error report's Help, end to end: each situation a user meets makes the real program
// stop with its error number, and the explanation in the transcript's error event holds the
// words that tell what happened, which file and line in which folder, what became of the
// drawing files and what to do on this system.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace penmap::e2e {
namespace {

#ifdef _WIN32
// A constant rather than #ifdef blocks in the table keeps both systems' words compiled everywhere;
// on_system picks one at run time.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The system's words: the Windows ones or the Linux ones.
std::string on_system(const char* windows, const char* linux) { return kWindows ? windows : linux; }

// A drawing of lines records that the default pairs convert, then the line last.
std::string drawing_then(int lines, std::string_view last) {
  // The added line is number lines + 1, which is the line number the explanation has to name.
  return drawing_of(lines).as_read + std::string(last) + "\r\n";
}

// A slash and n ones; fields(101) goes past the limit of 100 fields whether it stands in a drawing
// or in a definition file.
std::string fields(int n) {
  std::string out = "/";
  for (int i = 0; i < n; ++i) out += " 1";
  return out;
}

const std::string kRecord = "/ 1 2 3 4 5 7 6 7 9\r\n";
// A working copy left over: the whole drawing as it was before another run.
const std::string kCopy = "/ 1 2 3 4 5 3 6 7 9\r\n";

using Setup = std::function<void(const Folder&)>;

// A setup that writes each file (name, bytes) into the folder.
Setup files(std::vector<std::pair<std::string, std::string>> named) {
  // The list is moved into the closure because the setup is stored in the table and runs long
  // after this call has returned.
  return [named = std::move(named)](const Folder& d) {
    for (const auto& [name, bytes] : named) d.write(name, bytes);
  };
}

struct Situation {
  const char* name;
  Setup setup;
  const char* scenario;
  int number;
  const char* where;               // the module and the step of the report
  std::vector<std::string> words;  // UTF-8, each in the explanation; {NAME}: NAME's full path
  // Set: what is done to the folder while the program runs.
  std::function<void(const Folder&, RunOptions&)> meanwhile{};
  // Set: checks the folder after the commands of the Help have run in it.
  std::function<void(const Folder&)> after_commands{};
};

// word with each {NAME} replaced by the full path of NAME in dir.
std::string expand(const std::string& word, const Folder& dir) {
  // For "ファイル: {b.def}（2 行目）" the result is the text before the brace, the full path of b.def, and
  // the expanded rest. Just the rest is expanded again, so braces within the folder's path stay as
  // they are. A word without a complete pair of braces comes back unchanged.
  const std::size_t open = word.find('{');
  const std::size_t close = word.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return word;
  return word.substr(0, open) + dir.full(word.substr(open + 1, close - open - 1)) +
         expand(word.substr(close + 1), dir);
}

const std::vector<Situation>& situations() {
  static const std::vector<Situation> all = {
      {"64: the drawing's working copy is left",
       files({{"kuv_temp.pt", kRecord}, {"kuv_temp.txt", kHeader}, {"kuv_temp.pt1", kCopy}}),
       "click BUTTON1\n",
       64,
       "MAINFORM [3行]",
       {"エラー 64", "ファイル: kuv_temp.pt1", "変換前の kuv_temp.pt の全体", "前の版の Penmap",
        "何も変更していません", "書き出し直し",
        on_system("move /y kuv_temp.pt1 kuv_temp.pt", "mv kuv_temp.pt1 kuv_temp.pt")},
       {},
       [](const Folder& d) {
         EXPECT_EQ(d.read("kuv_temp.pt"), kCopy);
         EXPECT_FALSE(d.exists("kuv_temp.pt1"));
       }},
      {"64: the header's working copy is left",
       files({{"kuv_temp.pt", kRecord}, {"kuv_temp.txt", kHeader}, {"kuv_temp.tmp", "x\r\n"}}),
       "click BUTTON1\n",
       64,
       "MAINFORM [3行]",
       {"ファイル: kuv_temp.tmp", "変換前の kuv_temp.txt に戻すには", "何も変更していません",
        on_system("move /y kuv_temp.tmp kuv_temp.txt", "mv kuv_temp.tmp kuv_temp.txt")},
       {},
       [](const Folder& d) { EXPECT_EQ(d.read("kuv_temp.txt"), "x\r\n"); }},
      {"63: started in a folder without the drawing",
       [](const Folder&) {},
       "click BUTTON1\n",
       63,
       "MAINFORM [4行]",
       {"kuv_temp.pt が作業フォルダーに見つかりません", "ファイル: kuv_temp.pt",
        "フォルダーで Penmap を起動", "書き出している途中", "何も変更していません"}},
      {"63: the header is missing",
       [](const Folder& d) { d.write("kuv_temp.pt", kRecord); },
       "click BUTTON1\n",
       63,
       "MAINFORM [10行]",
       {"kuv_temp.txt が作業フォルダーに見つかりません", "kuv_temp.pt は変換済み"}},
      {"75: a folder stands where the settings file goes",
       [](const Folder& d) { d.make_folder("Penmap.cfg"); },
       "close\n",
       75,
       "MAIN [3行]",
       {"ファイル: Penmap.cfg", "ほかのプログラムに使われているか、書き込みが許されていません",
        "という名前のフォルダー", on_system("読み取り専用", "chmod u+w")}},
      {"75: a folder stands where the default definition file goes",
       [](const Folder& d) { d.make_folder(kDefName); },
       "close\n",
       75,
       "MAIN [2行]",
       {"ファイル: 標準色太.def", "書き込みが許されていません", "作業フォルダーに書き込める"}},
      {"6: a number out of range in the remembered definition file",
       [](const Folder& d) {
         d.write("Penmap.cfg", settings(sjis("取引先.def"), " 1 "));
         d.write("取引先.def", lines_crlf({"7 1", "! 黒", "3 40000"}));
       },
       "close\n",
       6,
       "GETBJ [4行]",
       {"定義ファイル 取引先.def の 3 行目", "ファイル: 取引先.def（3 行目）", "-32768～32767",
        on_system("penmap-check.exe\" \"取引先.def\"", "penmap-check\" \"取引先.def\""),
        "起動するたびにここで止まります", "Penmap.cfg を削除"}},
      {"9: more than 100 fields in the definition file chosen",
       [](const Folder& d) {
         d.write("b.def", lines_crlf({"7 1", fields(101)}));
       },
       "click BUTTON2\nchoose b.def\n",
       9,
       "GETBJ [4行]",
       {"ファイル: {b.def}（2 行目）", "100 個を超えて", "penmap-check", "Penmap.cfg を削除"}},
      {"15: a line over 32,767 bytes in the definition file",
       [](const Folder& d) {
         d.write("Penmap.cfg", settings("c.def", " 1 "));
         d.write("c.def", lines_crlf({std::string(32768, '1')}));
       },
       "close\n",
       15,
       "GETBJ [4行]",
       {"ファイル: c.def（1 行目）", "32,767 バイトを超えて"}},
      {"6: a number out of range in the drawing, past the first lines read",
       [](const Folder& d) {
         d.write("kuv_temp.pt", drawing_then(20000, "/ 1 2 3 4 5 32768 6 7 9"));
         d.write("kuv_temp.txt", kHeader);
       },
       "click BUTTON1\n",
       6,
       "MAINFORM [6行]",
       {"図面 kuv_temp.pt の 20001 行目", "ファイル: kuv_temp.pt（20001 行目）",
        "何も変更していません", "書き出し直し"}},
      {"9: more than 100 fields in the drawing",
       [](const Folder& d) {
         d.write("kuv_temp.pt", drawing_then(2, fields(101)));
         d.write("kuv_temp.txt", kHeader);
       },
       "click BUTTON1\n",
       9,
       "MAINFORM [6行]",
       {"kuv_temp.pt の 3 行目", "100 個を超えて", "何も変更していません"}},
      {"15: a line over 32,767 bytes in the drawing",
       [](const Folder& d) {
         d.write("kuv_temp.pt", drawing_then(9000, std::string(32768, 'x')));
         d.write("kuv_temp.txt", kHeader);
       },
       "click BUTTON1\n",
       15,
       "MAINFORM [6行]",
       {"kuv_temp.pt の 9001 行目", "32,767 バイトを超えて", "何も変更していません"}},
      {"6: a number out of range on the settings file's second line",
       [](const Folder& d) { d.write("Penmap.cfg", settings(sjis(kDefName), "99999")); },
       "close\n",
       6,
       "MAIN [5行]",
       {"設定ファイル Penmap.cfg の 2 行目", "Penmap.cfg を削除", "何も変更していません"}},
      {"54: the header is empty",
       files({{"kuv_temp.pt", kRecord}, {"kuv_temp.txt", ""}}),
       "click BUTTON1\n",
       54,
       "MAINFORM [12行]",
       {"kuv_temp.txt が空", "ファイル: kuv_temp.txt（1 行目）",
        "kuv_temp.pt は変換済みです。ヘッダー kuv_temp.txt は変更していません",
        "もう一度変換すると、ヘッダーも変換されます"}},
      {"75: the settings file cannot be stored after the conversion",
       [](const Folder& d) {
         d.write("kuv_temp.pt", make_drawing(300000).as_read);
         d.write("kuv_temp.txt", kHeader);
       },
       "click BUTTON1\n",
       75,
       "MAINFORM [18行]",
       {"ファイル: Penmap.cfg", "という名前のフォルダー",
        "kuv_temp.pt とヘッダー kuv_temp.txt は何も変更していません"},
       // Once the run writes its new drawing, the settings file has long been read; it
       // becomes a folder.
       [](const Folder& d, RunOptions& options) {
         options.when = [&d] { return !new_file_of(d, "kuv_temp.pt").empty(); };
         options.then = [&d](int) {
           d.remove("Penmap.cfg");
           d.make_folder("Penmap.cfg");
         };
       }},
      {"62: a header of line feeds only",
       files({{"kuv_temp.pt", kRecord}, {"kuv_temp.txt", "h\nscale 1/100\n"}}),
       "click BUTTON1\n",
       62,
       "MAINFORM [3行]",
       {"ファイル: kuv_temp.txt", "ほかの行も消えてしまいます", "何も変更していません",
        on_system("コマンドプロンプト（cmd.exe）", "端末（POSIX シェル）")},
       {},
       [](const Folder& d) {
         // Wine runs no PowerShell: there only the Command Prompt's taking the line is seen.
         if (!kWindows) {
           EXPECT_EQ(d.read("kuv_temp.txt"), "h\r\nscale 1/100\r\n");
         }
       }},
      {"62: a drawing of line feeds only",
       files({{"kuv_temp.pt", "/ 1 2 3 4 5 7 6 7 9\n/ 1 2 3 4 5 2 6 7 9\n"},
              {"kuv_temp.txt", kHeader}}),
       "click BUTTON1\n",
       62,
       "MAINFORM [3行]",
       {"ファイル: kuv_temp.pt", "図面全体が 1 行として読まれ", "何も変更していません"},
       {},
       [](const Folder& d) {
         if (!kWindows) {
           EXPECT_EQ(d.read("kuv_temp.pt"), "/ 1 2 3 4 5 7 6 7 9\r\n/ 1 2 3 4 5 2 6 7 9\r\n");
         }
       }},
#ifdef _WIN32
      {"75: a read-only drawing at the start of a conversion",
       [](const Folder& d) {
         d.write("kuv_temp.pt", kRecord);
         d.write("kuv_temp.txt", kHeader);
         ASSERT_EQ(run_in_shell(d, "attrib +r kuv_temp.pt").status, 0);
       },
       "click BUTTON1\n",
       75,
       "MAINFORM [3行]",
       {"ファイル: kuv_temp.pt", "kuv_temp.pt に読み取り専用の属性", "「プロパティ」",
        "attrib -r kuv_temp.pt", "何も変更していません"},
       {},
       [](const Folder& d) { EXPECT_EQ(run_headless(d, "click BUTTON1\n").status, 0); }},
#endif
      {"15: a header line over 32,767 bytes",
       [](const Folder& d) {
         d.write("kuv_temp.pt", kRecord);
         d.write("kuv_temp.txt", lines_crlf({"h", std::string(32768, 'x')}));
       },
       "click BUTTON1\n",
       15,
       "MAINFORM [13行]",
       {"ヘッダーファイル kuv_temp.txt の 2 行目", "kuv_temp.pt は変換済み"}},
  };
  return all;
}

// The text of a JSON string's body (the transcript escapes only these).
std::string unescaped(std::string_view json) {
  std::string out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\' || i + 1 == json.size()) {
      out += json[i];
      continue;
    }
    const char e = json[++i];
    if (e == 'u' && i + 4 < json.size()) {
      out += static_cast<char>(std::stoi(std::string(json.substr(i + 1, 4)), nullptr, 16));
      i += 4;
      continue;
    }
    out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
  }
  return out;
}

// The commands the explanation gives: each on a line of its own, after four blanks.
std::vector<std::string> commands_in(const std::string& help) {
  std::vector<std::string> commands;
  const std::string text = unescaped(help);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.starts_with("    ") && line.size() > 4) commands.push_back(line.substr(4));
    at = end + 2;
  }
  return commands;
}

// Each command of the explanation runs as pasted into the system's shell in the working
// folder: found and done. penmap-check reports on the file and ends with its verdict (3 for
// findings, the error number where the loader stops), never as a command the shell cannot
// find (127, 9009) or one called wrongly (2); its repair of line ends ends 0.
std::size_t run_the_commands(const Situation& s, const Folder& dir, const std::string& help) {
  const std::vector<std::string> commands = commands_in(help);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const ShellRun ran = run_in_shell(dir, command);
    if (command.find("penmap-check") == std::string::npos) {
      EXPECT_EQ(ran.status, 0) << ran.output;
      continue;
    }
    // The repair of line ends mends the exchange files and ends 0.
    if (command.find("--mend-line-ends") != std::string::npos) {
      EXPECT_EQ(ran.status, 0) << ran.output;
      EXPECT_NE(ran.output.find("kuv_temp.pt: "), std::string::npos) << ran.output;
      continue;
    }
    for (const int not_run : {2, 126, 127, 9009}) EXPECT_NE(ran.status, not_run) << ran.output;
    EXPECT_NE(ran.output.find(".def"), std::string::npos) << ran.output;
  }
  if (s.after_commands) s.after_commands(dir);
  return commands.size();
}

TEST(Help, EachSituationIsExplained) {
  std::size_t commands = 0;
  for (const Situation& s : situations()) {
    SCOPED_TRACE(s.name);
    Folder dir;
    s.setup(dir);
    RunOptions options;
    if (s.meanwhile) s.meanwhile(dir, options);
    const auto run = run_headless(dir, s.scenario, options);
    expect_error_end(run, s.number, s.where);
    const std::string help = help_of(run);
    EXPECT_NE(help.find(json_text("作業フォルダー: " + dir.path()) + "\\r\\n"), std::string::npos)
        << help;
    for (const std::string& word : s.words) {
      const std::string expected = expand(word, dir);
      EXPECT_NE(help.find(json_text(expected)), std::string::npos) << expected << "\n" << help;
    }
    commands += run_the_commands(s, dir, help);
  }
  std::cout << "the Help's commands run as pasted: " << commands << "\n";
}

}  // namespace
}  // namespace penmap::e2e
