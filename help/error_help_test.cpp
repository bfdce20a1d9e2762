/*
 * Checks error_help from the reader's side: it builds an ErrorSubject and an ErrorContext, asks
 * for the explanation and searches the resulting text for words. A table of situations pins the
 * wording picked for given numbers, roles, causes and systems. Broader loops then check that the
 * numbers in err::kEveryNumber do not fall back to the general advice and that neither system is
 * given the other's commands. The last test covers the filling in of file names. Expected words
 * are written in UTF-8 while error_help takes and returns code page 932, so texts pass through the
 * two converters below.
 */
#include "help/error_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/error.h"
#include "help/explained_testing.h"
#include "platform/cp932.h"

namespace penmap::help {
namespace {

using platform::cp932_to_utf8;
using platform::utf8_to_cp932;

// Bytes that do not convert come back inside a marked message rather than ending the test, so a
// failing EXPECT can still print what error_help returned.
std::string utf8(const std::string& cp932) {
  const auto text = cp932_to_utf8(cp932);
  return text ? *text : "<not code page 932: " + cp932 + ">";
}

// Unlike utf8() this has no fallback: value() needs a successful conversion, so a text given here
// must consist of characters that code page 932 has.
std::string cp932(std::string_view text) { return utf8_to_cp932(text).value(); }

// One row of the table below. Rows name the fields they set and leave the rest at their defaults;
// C++ wants such designators in declaration order, so a field moved here means reordering the rows
// that use it.
struct Situation {
  // Shown with a failing check through SCOPED_TRACE, so it should tell the row apart from the
  // others.
  const char* name;
  int number;
  FileRole role = FileRole::kNone;
  // File names, like the owner, are held in UTF-8 and converted when the subject is built. With an
  // empty file or role kNone the explanation says that there is no file, as the row for number 5
  // expects.
  const char* file = "";
  const char* original = "";
  int line = 0;
  ExchangeFiles exchange = ExchangeFiles::kUnchanged;
  bool windows = false;               // the steps are told for Windows, else for Linux
  // Searched in the finished text, so a word may hold filled-in names and reach over a line end:
  // "\r\n    lsattr -d .\r\n" proves that the command stands alone on its line.
  std::vector<std::string> words{};   // each must be in the explanation
  // Mostly words of a neighbouring advice or of the other system, so that a row also fails when
  // the wrong entry is picked but happens to share some wording.
  std::vector<std::string> absent{};  // none may be
  // When empty, error_help falls back to the bare program name and to the steps for finding it,
  // which differ between Windows and Linux.
  const char* check = "";             // the penmap-check beside the program, quoted
  // What the program found itself: the file's read-only mark, that nothing bears the file's
  // name.
  enum class Found { kNothing, kReadOnly, kAbsent } found = Found::kNothing;
  // advice_for looks at kDeviceFault before the number, but at the other causes just for a denied
  // access. A row with kOtherOwner or kFolderTakesNoFile therefore needs number 75 to have an
  // effect.
  SystemCause cause = SystemCause::kNone;  // what the system told of the failed call
  // Fills the %owner% field, so it matters to rows whose cause is kOtherOwner.
  const char* owner = "";
};

// The situations a user meets, with the words that tell what happened, which file and line,
// what became of the files and the steps for the system.
TEST(ErrorHelp, EachSituationIsExplainedInItsOwnWords) {
  using R = FileRole;
  using X = ExchangeFiles;
  using F = Situation::Found;
  // The rows follow the branches of advice_for. For example, 67 with kDeviceFault returns before
  // the number is compared, so the advice to free disk space must be absent, while 67 without a
  // cause reaches the table and must mention a full disk. Number 1234 matches no entry and ends at
  // the general advice. A new branch or a new entry for a role needs a row here, since the later
  // tests do not check which advice was picked.
  const Situation situations[] = {
      {.name = "64 drawing copy, Windows",
       .number = 64,
       .role = R::kWorkingCopy,
       .file = "kuv_temp.pt1",
       .original = "kuv_temp.pt",
       .windows = true,
       .words = {"MAINFORM [3行]", "エラー 64", "ファイル: kuv_temp.pt1",
                 "作業フォルダー: C:\\図面", "何も変更していません",
                 "move /y kuv_temp.pt1 kuv_temp.pt", "エクスプローラー",
                 "ren は kuv_temp.pt があると失敗", "前の版の Penmap", "書き出し直し"},
       .absent = {"mv "}},
      {.name = "64 header copy, Linux",
       .number = 64,
       .role = R::kWorkingCopy,
       .file = "kuv_temp.tmp",
       .original = "kuv_temp.txt",
       .words = {"mv kuv_temp.tmp kuv_temp.txt", "変換前の kuv_temp.txt に戻すには",
                 "何も変更していません"},
       .absent = {"move /y", "エクスプローラー", "変換前の図面"}},
      {.name = "64 a live run's new file",
       .number = 64,
       .role = R::kNewFile,
       .file = "kuv_temp.pt.penmap-0123456789abcdef.new",
       .original = "kuv_temp.pt",
       .windows = true,
       .words = {"ほかの Penmap がいま kuv_temp.pt を変換しています",
                 "kuv_temp.pt.penmap-0123456789abcdef.new", "終わるのを待って"},
       .absent = {"move /y"}},
      {.name = "75 the drawing changed during the run",
       .number = 75,
       .role = R::kChanged,
       .file = "kuv_temp.pt",
       .windows = true,
       .words = {"変換のあいだにほかのプログラムに削除されたか", "kuv_temp.pt を変更せず",
                 "もう一度変換"},
       .absent = {"読み取り専用"}},
      {.name = "63 no drawing",
       .number = 63,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .windows = true,
       .words = {"kuv_temp.pt が作業フォルダーに見つかりません", "フォルダーで Penmap を起動",
                 "書き出している途中"}},
      {.name = "63 no header",
       .number = 63,
       .role = R::kHeader,
       .file = "kuv_temp.txt",
       .exchange = X::kDrawingConverted,
       .windows = true,
       .words = {"kuv_temp.txt が作業フォルダーに見つかりません", "kuv_temp.pt は変換済み"}},
      {.name = "75 settings, Windows",
       .number = 75,
       .role = R::kSettings,
       .file = "Penmap.cfg",
       .windows = true,
       .words = {"Penmap.cfg がほかのプログラムに使われているか", "読み取り専用", "プロパティ"},
       .absent = {"chmod"}},
      {.name = "75 default definition, Linux",
       .number = 75,
       .role = R::kDefaultDefinition,
       .file = "標準色太.def",
       .words = {"標準色太.def", "chmod u+w"},
       .absent = {"プロパティ"}},
      {.name = "6 definition line",
       .number = 6,
       .role = R::kDefinition,
       .file = "C:\\定義\\取引先.def",
       .line = 7,
       .windows = true,
       .words = {"ファイル: C:\\定義\\取引先.def（7 行目）", "-32768～32767 の外",
                 "zip を展開したフォルダー",
                 "\"C:\\Tools\\Penmap\\penmap-check.exe\" \"C:\\定義\\取引先.def\"",
                 "Penmap.cfg を削除"}},
      {.name = "6 definition line, penmap-check beside the program",
       .number = 6,
       .role = R::kDefinition,
       .file = "取引先.def",
       .line = 7,
       .windows = true,
       .words = {"コマンドプロンプト（cmd.exe）で次を実行します:\r\n"
                 "    \"D:\\P Tools\\penmap-check.exe\" \"取引先.def\""},
       .absent = {"zip"},
       .check = "\"D:\\P Tools\\penmap-check.exe\""},
      {.name = "75 read-only drawing at the start of a conversion",
       .number = 75,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .windows = true,
       .words = {"kuv_temp.pt に読み取り専用の属性", "「プロパティ」",
                 "\r\n    attrib -r kuv_temp.pt"},
       .absent = {"ほかのプログラムに使われているか"},
       .found = F::kReadOnly},
      {.name = "75 a folder that takes no file, Windows",
       .number = 75,
       .role = R::kDefaultDefinition,
       .file = "標準色太.def",
       .windows = true,
       .words = {"作業フォルダーに新しいファイルを作れません", "標準色太.def はまだありません",
                 "作業フォルダー C:\\図面 を右クリック", "セキュリティ"},
       .absent = {"標準色太.def を右クリック"},
       .found = F::kAbsent},
      {.name = "75 a folder that takes no file, Linux",
       .number = 75,
       .role = R::kSettings,
       .file = "Penmap.cfg",
       .words = {"作業フォルダーに新しいファイルを作れません", "\r\n    ls -ld .\r\n"},
       .absent = {"ls -ld \"Penmap.cfg\""},
       .found = F::kAbsent},
      {.name = "62 an LF-only drawing, Windows",
       .number = 62,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .windows = true,
       .words = {"図面全体が 1 行として読まれ", "ファイル: kuv_temp.pt",
                 "コマンドプロンプト（cmd.exe）", "ReadAllBytes('kuv_temp.pt')",
                 "何も変更していません"}},
      {.name = "62 a header whose first line holds an LF, Linux",
       .number = 62,
       .role = R::kHeader,
       .file = "kuv_temp.txt",
       .words = {"ほかの行も消えてしまいます", "端末（POSIX シェル）",
                 "sed -i 's/\\r\\?$/\\r/' kuv_temp.txt"}},
      {.name = "62 a line of the drawing whose lone LF joins records, Linux",
       .number = 62,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .line = 2,
       .words = {"ファイル: kuv_temp.pt（2 行目）", "2 行目に、CR の付かない LF",
                 "1. 図面プログラムから書き出し直して",
                 "2. または、端末（POSIX シェル）で作業フォルダーに移り、次の 1 行を実行すると、"
                 "kuv_temp.pt と kuv_temp.txt の行の終わりが CR LF になります",
                 "\r\n    \"/opt/p/penmap-check\" --mend-line-ends\r\n3. ほかのやり方",
                 "    sed -i 's/\\r\\?$/\\r/' kuv_temp.pt"},
       .absent = {"図面全体が 1 行", "powershell"},
       .check = "\"/opt/p/penmap-check\""},
      {.name = "62 an LF-only drawing, Windows, no penmap-check beside the program",
       .number = 62,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .windows = true,
       .words = {"\r\n    penmap-check.exe --mend-line-ends\r\n", "powershell"},
       .absent = {"sed -i"}},
      {.name = "67 an input/output error",
       .number = 67,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .words = {"ディスクかネットワークの装置が失敗しました",
                 "ディスクがいっぱいになったのではありません", "つなぎ直して"},
       .absent = {"空きを作って"},
       .cause = SystemCause::kDeviceFault},
      {.name = "75 a file of another user, Linux",
       .number = 75,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .words = {"kuv_temp.pt は別のユーザー cad2 のファイルです", "cad2 か管理者だけ",
                 "\r\n    ls -l kuv_temp.pt\r\n"},
       .absent = {"chmod u+w で書き込めるようにします", "エクスプローラー"},
       .cause = SystemCause::kOtherOwner,
       .owner = "cad2"},
      {.name = "75 a folder that refuses a new file, Linux",
       .number = 75,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .words = {"作業フォルダー /home/cad/図面 が新しいファイルを受け付けません",
                 "ほかのプログラムに使われているのでも、読み取り専用なのでもありません",
                 "\r\n    lsattr -d .\r\n", "\r\n    sudo chattr -i -a .\r\n"},
       .absent = {"kuv_temp.pt を開いているプログラム"},
       .cause = SystemCause::kFolderTakesNoFile},
      {.name = "63 no drawing, Linux",
       .number = 63,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .words = {"端末でそのフォルダーに移ってから penmap を実行"},
       .absent = {"ショートカット"}},
      {.name = "64 drawing copy: how a run was cut short, Linux",
       .number = 64,
       .role = R::kWorkingCopy,
       .file = "kuv_temp.pt1",
       .original = "kuv_temp.pt",
       .words = {"kill での終了"},
       .absent = {"タスクマネージャー"}},
      {.name = "9 definition line, Linux",
       .number = 9,
       .role = R::kDefinition,
       .file = "b.def",
       .line = 2,
       .words = {"b.def の 2 行目", "100 個を超えて", "penmap-check \"b.def\""},
       .absent = {"penmap-check.exe"}},
      {.name = "15 definition line",
       .number = 15,
       .role = R::kDefinition,
       .file = "b.def",
       .line = 3,
       .windows = true,
       .words = {"b.def の 3 行目", "32,767 バイトを超えて", "penmap-check"}},
      {.name = "6 drawing line",
       .number = 6,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .line = 1234,
       .windows = true,
       .words = {"kuv_temp.pt の 1234 行目", "何も変更していません", "書き出し直し"},
       .absent = {"penmap-check"}},
      {.name = "6 settings line 2",
       .number = 6,
       .role = R::kSettings,
       .file = "Penmap.cfg",
       .line = 2,
       .windows = true,
       .words = {"Penmap.cfg の 2 行目", "Penmap.cfg を削除"}},
      {.name = "67 drawing",
       .number = 67,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .words = {"ディスクがいっぱい", "空き", "何も変更していません"}},
      {.name = "55 a rename refused",
       .number = 55,
       .role = R::kDrawing,
       .file = "kuv_temp.pt",
       .words = {"名前か場所が使えません", "* や ?"}},
      {.name = "54 empty header",
       .number = 54,
       .role = R::kHeader,
       .file = "kuv_temp.txt",
       .line = 1,
       .exchange = X::kDrawingConverted,
       .windows = true,
       .words = {"kuv_temp.txt が空", "kuv_temp.pt は変換済み", "ヘッダーも変換されます"}},
      {.name = "63 the chosen definition file is gone",
       .number = 63,
       .role = R::kDefinition,
       .file = "C:\\定義\\取引先.def",
       .windows = true,
       .words = {"定義ファイル C:\\定義\\取引先.def を開けません", "違う組では変換しません",
                 "設定ファイル(*.def)変更", "Penmap.cfg を削除"}},
      {.name = "5 a fault of the program",
       .number = 5,
       .windows = true,
       .words = {"Penmap の誤り", "ファイル: なし"}},
      {.name = "an unknown number",
       .number = 1234,
       .role = R::kDefinition,
       .file = "a.def",
       .windows = true,
       .words = {"エラー 1234", "思わぬ", "ファイル: a.def", "作業フォルダー: C:\\図面",
                 "MAINFORM [3行]"}},
  };
  for (const Situation& s : situations) {
    // The rows share one test body, so without the trace a failure would not tell which row it
    // came from.
    SCOPED_TRACE(s.name);
    // subject_of takes the role and the names; the rest of the subject is set field by field
    // below, before the call.
    ErrorSubject subject = subject_of(s.role, cp932(s.file), cp932(s.original));
    subject.line = s.line;
    // What the program found is split between two structures: the read-only mark belongs to the
    // subject, the absent file to the context. advice_for tests the mark first.
    subject.read_only = s.found == Situation::Found::kReadOnly;
    subject.cause = s.cause;
    subject.owner = cp932(s.owner);
    // Made anew for each row so that nothing carries over. settings_left keeps its default
    // kUntold, so these explanations hold no sentence about a settings file.
    ErrorContext context;
    // The folder is written in the style of the row's system, because rows look for it in the
    // text.
    context.folder = cp932(s.windows ? "C:\\図面" : "/home/cad/図面");
    context.exchange = s.exchange;
    context.windows = s.windows;
    context.check = cp932(s.check);
    context.file_absent = s.found == Situation::Found::kAbsent;
    // The search is done in UTF-8, where a match cannot begin inside a character. In code page 932
    // the second byte of a character can equal an ASCII one such as the backslash.
    const std::string help = utf8(error_help("MAINFORM", 3, s.number, subject, context));
    // EXPECT rather than ASSERT lets one run report the missing words of a row together, and go on
    // to the next row.
    for (const std::string& w : s.words)
      EXPECT_NE(help.find(w), std::string::npos) << w << "\n" << help;
    for (const std::string& w : s.absent)
      EXPECT_EQ(help.find(w), std::string::npos) << w << "\n" << help;
  }
}

// Every number the tool raises says what to do in words of its own, not the general text of
// a number it never raises; those numbers are the ones the read-mes explain.
TEST(ErrorHelp, EveryNumberOfTheToolHasItsOwnAdvice) {
  // advice_of keeps just what follows the last CR LF, so texts of several lines are compared by
  // their last line. 1234 stands for the fallback kOther.
  const std::string general = advice_of(1234);
  // The role matters here: the last entry of kAdvice gives overflow, subscript and overlong
  // strings the same next step as kOther. They differ because advice_of asks about a drawing,
  // which has an earlier entry for them.
  for (const int number : err::kEveryNumber) EXPECT_NE(advice_of(number), general) << number;
}

// Windows words in a Linux Help, or Linux words in a Windows Help, for any number, role and
// cause.
TEST(ErrorHelp, EachSystemIsToldItsOwnAdviceOnly) {
  // Add a word here when a Windows text gains a new command or tool name, else its appearance in a
  // Linux text goes unnoticed.
  const std::vector<std::string> windows_words = {
      "ショートカット", "タスクマネージャー", "エクスプローラー", "cmd.exe",   "attrib",
      "move /y",        "powershell",         "penmap-check.exe", "プロパティ"};
  const std::vector<std::string> linux_words = {"端末",   "chmod", "sed -i", "ls -l",
                                                "lsattr", "mv ",   "kill"};
  // The combinations need not be ones that a run can produce; what counts is that the text picked
  // for them keeps to one system.
  const FileRole roles[] = {
      FileRole::kNone,        FileRole::kDrawing,           FileRole::kHeader,
      FileRole::kWorkingCopy, FileRole::kNewFile,           FileRole::kChanged,
      FileRole::kDefinition,  FileRole::kDefaultDefinition, FileRole::kSettings};
  const SystemCause causes[] = {SystemCause::kNone, SystemCause::kDeviceFault,
                                SystemCause::kOtherOwner, SystemCause::kFolderTakesNoFile};
  // For each number this makes 2 systems x 9 roles x 4 causes x 2 marks x 2 lines = 288
  // explanations, each searched for the words of the opposite system.
  for (const bool windows : {false, true}) {
    for (const int number : err::kEveryNumber) {
      for (const FileRole role : roles) {
        for (const SystemCause cause : causes) {
          for (const bool read_only : {false, true}) {
            // Both values are needed: 3 brings in the file line that tells a line number and, for
            // 62 on a drawing, the advice on lone line feeds, which 0 does not reach.
            for (const int line : {0, 3}) {
              // Names are copied into the explanation, so these must not contain any word of the
              // two lists.
              ErrorSubject subject = subject_of(role, "f.def", "kuv_temp.pt");
              subject.cause = cause;
              subject.read_only = read_only;
              subject.line = line;
              // Folder and check stay empty, so the program name and the check steps come from the
              // fixed texts for the system, which puts those under test as well.
              ErrorContext context;
              context.windows = windows;
              const std::string help = utf8(error_help("MAINFORM", 3, number, subject, context));
              // The lists are crossed on purpose: a Windows explanation is searched for Linux
              // words and the other way round.
              for (const std::string& w : windows ? linux_words : windows_words) {
                EXPECT_EQ(help.find(w), std::string::npos)
                    << w << " " << number << (windows ? " Windows" : " Linux") << "\n"
                    << help;
              }
            }
          }
        }
      }
    }
  }
}

// A name is put in as it is: a '%' in the user's file name is not taken for a field.
TEST(ErrorHelp, NamesAreTakenAsTheyAre) {
  // The name holds a complete %file% field, which would be replaced by the name itself if
  // append_filled searched its values. The character after it ends in the byte of a backslash in
  // code page 932, so handling the name byte by byte could damage it.
  const std::string name = cp932("100%file%表.def");
  ErrorSubject subject = subject_of(FileRole::kDefinition, name);
  // With a line number, known text follows the name directly, so the check below also notices
  // anything lost or added at its end.
  subject.line = 4;
  const std::string help = error_help("GETBJ", 4, 6, subject, ErrorContext{});
  // Compared in code page 932, since name is already in it: the name must stand unchanged between
  // the label and the line number.
  EXPECT_NE(help.find(cp932("ファイル: ") + name + cp932("（4 行目）")), std::string::npos)
      << utf8(help);
  // Calls the converter directly because utf8() would hide a failure behind its marked message.
  // The whole explanation must convert, so no character may have been cut in two where the name
  // was put in, including inside the check step, which is filled first and then inserted as a
  // value.
  EXPECT_TRUE(cp932_to_utf8(help).has_value());
}

}  // namespace
}  // namespace penmap::help
