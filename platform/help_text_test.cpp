/*
 * Feeds help texts to help_commands and copied_command and compares the commands they find with
 * the ones expected. The first two tests use hand-written texts to pin down what counts as a
 * command line; the last takes the text from help::error_help, so it also checks that the
 * program's own wording keeps that layout. Help texts are in code page 932 and the expected
 * commands in UTF-8, so the last test converts on the way in and out.
 */
#include "platform/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/error_help.h"
#include "platform/cp932.h"

namespace penmap::platform {
namespace {

using Commands = std::vector<std::string>;

Commands commands_of(std::string_view help) {
  Commands out;
  for (const std::string_view c : help_commands(help)) out.emplace_back(c);
  return out;
}

// The four blanks are taken off and the rest is kept byte for byte, so two blanks between quoted
// words survive.
TEST(HelpText, ACommandIsALineAfterFourBlanks) {
  const struct Case {
    const char* name;
    std::string help;
    Commands commands;
  } cases[] = {
      {"prose only", "one\r\ntwo", {}},
      {"commands among prose, CR LF",
       "do this:\r\n    move /y a b\r\nor:\r\n    del a\r\nthen again.",
       {"move /y a b", "del a"}},
      {"the last line, without a line end", "run:\r\n    mv a b", {"mv a b"}},
      {"LF line ends", "run:\n    ls -ld .\nthen", {"ls -ld ."}},
      {"blanks in the command are its own",
       "    \"C:\\P T\\x.exe\"  \"a b\"",
       {"\"C:\\P T\\x.exe\"  \"a b\""}},
      {"three blanks or a tab are prose", "   no\r\n\tno\r\n", {}},
      {"a line of blanks is no command", "        \r\n    \r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(commands_of(c.help), c.commands);
  }
}

// The first command alone, without a line end: another way after it (an in-place rewrite, a
// sudo) is never run by the same paste.
TEST(HelpText, TheCopyButtonCopiesTheFirstCommand) {
  EXPECT_EQ(copied_command("a:\r\n    one\r\nb:\r\n    two\r\n"), "one");
  EXPECT_EQ(copied_command("    only"), "only");
  EXPECT_EQ(copied_command("none\r\n"), "");
}

// The Helps the program gives set their commands out so: each is found whole, and no prose
// is taken for one.
TEST(HelpText, TheProgramsHelpsGiveTheirCommands) {
  // value() throws when a name has no code page 932 form, so a mistyped case fails here and not in
  // a puzzling comparison.
  const auto cp932 = [](std::string_view utf8) { return utf8_to_cp932(utf8).value(); };
  // The windows flag picks the folder's form and the command's: number 64 on the same subject
  // gives move /y or mv.
  const auto context = [](bool windows, std::string check = {}) {
    help::ErrorContext c;
    c.folder = windows ? "C:\\d" : "/d";
    c.windows = windows;
    c.check = std::move(check);
    return c;
  };
  const struct Case {
    const char* name;
    int number;
    ErrorSubject subject;
    help::ErrorContext context;
    Commands commands;  // UTF-8
  } cases[] = {
      {"64, a drawing's working copy, Windows",
       64,
       subject_of(FileRole::kWorkingCopy, "kuv_temp.pt1", "kuv_temp.pt"),
       context(true),
       {"move /y kuv_temp.pt1 kuv_temp.pt"}},
      {"64, a drawing's working copy, Linux",
       64,
       subject_of(FileRole::kWorkingCopy, "kuv_temp.pt1", "kuv_temp.pt"),
       context(false),
       {"mv kuv_temp.pt1 kuv_temp.pt"}},
      {"6, a definition line, penmap-check beside the program",
       6,
       [&] {
         ErrorSubject s = subject_of(FileRole::kDefinition, cp932("取引先.def"));
         s.line = 7;
         // The lambda lets the table hold a subject with its line set.
         return s;
       }(),
       context(true, "\"D:\\P Tools\\penmap-check.exe\""),
       {"\"D:\\P Tools\\penmap-check.exe\" \"取引先.def\""}},
      {"63, the drawing missing: words only",
       63,
       subject_of(FileRole::kDrawing, "kuv_temp.pt"),
       context(true),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string help = help::error_help("MAINFORM", 3, c.number, c.subject, c.context);
    Commands got;
    for (const std::string_view command : help_commands(help)) {
      // A command that does not convert back becomes a marker equal to no expected command, so the
      // comparison fails and shows it.
      got.push_back(cp932_to_utf8(command).value_or("<not code page 932>"));
    }
    EXPECT_EQ(got, c.commands);
  }
}

}  // namespace
}  // namespace penmap::platform
