// The whole-file notes of the bytes, and which definition file the check reads without an
// argument.
#include <gtest/gtest.h>

#include "check/check.h"
#include "check/messages.h"
#include "definitions/default_file.h"
#include "errors/error.h"
#include "errors/error_meaning.h"
#include "platform/cp932.h"
#include "platform/memory/memory_file_service.h"
#include "testing/faulty_file_service.h"

namespace penmap::check {
namespace {

// The whole-file notes come from the bytes however they are split into pieces, a line end
// split between two of them too.
TEST(FileBytes, PiecesOfAnySize) {
  // The notes are compared as a whole vector, so each case lists them in the order notes() gives
  // them: kUtf8 stands before kByteOrderMark.
  struct Case {
    // A literal is broken after \0 or \xbf where a digit follows, since the escape would otherwise
    // take that digit in. The bytes with a NUL need their length given, or the string would end
    // there: 8 + 2 + 1 + 1 + 7 + 2 = 21.
    std::string bytes;
    std::vector<FileNote> notes;
  } cases[] = {
      {"7 1 !水\r\n", {FileNote::kUtf8}},
      {"1234567\r\n1234567\r\n12345678\r\n", {}},
      {"1234567\r\n1234567\n12345678\r\n", {}},  // line feeds are told by the lines
      {std::string("12345678\r\n1\0"
                   "2345678\r\n",
                   21),
       {FileNote::kNulBytes}},
      {"\xef\xbb\xbf"
       "7 1\r\n",
       {FileNote::kByteOrderMark}},
      {"\xef\xbb\xbf"
       "7 1 !\xe6\xb0\xb4\r\n",
       {FileNote::kUtf8, FileNote::kByteOrderMark}},
      {"12345678\r\n\x1a", {FileNote::kFinalEndByte}},
  };
  for (const Case& c : cases) {
    // Size 1 parts every CR from its LF and cuts the three-byte mark twice; 64 is more than the
    // longest case, so there the bytes arrive in one piece.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 8u, 64u}) {
      // A new object for each size, because add() gathers state from piece to piece.
      FileBytes bytes;
      for (std::size_t i = 0; i < c.bytes.size(); i += piece) bytes.add(c.bytes.substr(i, piece));
      EXPECT_EQ(bytes.notes(), c.notes) << platform::cp932_to_display(c.bytes) << " " << piece;
    }
  }
}

// Which file the check reads without an argument, and that it writes none. The default
// file is read as the start writes it anew, whatever the folder holds.
TEST(CheckCurrent, TheFileTheToolWouldLoad) {
  const std::string def(kDefaultDefFile);
  // Held in the folder, these bytes compare equal to what the start writes, which gives
  // written_at_start; other bytes give edits_lost.
  const std::string written = default_definition_bytes(def);
  struct Case {
    std::string name;
    // Without a value the file is not put in the folder. A missing default file also counts as
    // written_at_start, since only a comparison that yields false gives edits_lost.
    std::optional<std::string> settings, mine, held_default;
    Source source;
    std::string file;
    // In the order of the FileNote values, because check_into sorts the notes before it tells the
    // lines.
    std::vector<std::string> file_notes;
    // A fallback is itself a finding, so it gives 3 although neither of its two notes is one; in
    // the edited case the 3 comes from edits_lost.
    int status;
    int named_error = 0;  // kFallback: why the named file did not open
  } cases[] = {
      {"the settings name it",
       "mine.def\r\n 2 \r\n",
       "1 2\r\n",
       written,
       Source::kSettings,
       "mine.def",
       {},
       0},
      {"named but missing",
       "mine.def\r\n",
       std::nullopt,
       written,
       Source::kFallback,
       def,
       {"final_end_byte", "written_at_start"},
       3,
       err::kFileNotFound},
      {"an empty name",
       "\r\n 1 \r\n",
       "1 2\r\n",
       written,
       Source::kFallback,
       def,
       {"final_end_byte", "written_at_start"},
       3,
       err::kBadFileName},
      {"no settings file",
       std::nullopt,
       "1 2\r\n",
       written,
       Source::kNoSettings,
       def,
       {"final_end_byte", "written_at_start"},
       0},
      {"an empty settings file",
       "\x1a",
       "1 2\r\n",
       std::nullopt,
       Source::kNoSettings,
       def,
       {"final_end_byte", "written_at_start"},
       0},
      {"the default file edited",
       def + "\r\n",
       std::nullopt,
       "7 1\r\n",
       Source::kSettings,
       def,
       {"edits_lost", "final_end_byte"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService fs;
    if (c.settings) fs.set_bytes(kSettingsFile, *c.settings);
    if (c.mine) fs.set_bytes("mine.def", *c.mine);
    if (c.held_default) fs.set_bytes(def, *c.held_default);
    platform::FaultyFileService logged(fs);
    const Report report = check_current(logged);
    EXPECT_EQ(report.source, c.source);
    EXPECT_EQ(report.file, c.file);
    std::vector<std::string> notes;
    for (FileNote note : report.file_notes) notes.emplace_back(key(note));
    EXPECT_EQ(notes, c.file_notes);
    EXPECT_EQ(report.exit_status(), c.status);
    // The default table has 6 rows and mine.def has 1. The edited default file in the folder holds
    // a single pair, so 6 there shows that the folder's bytes were not the ones checked.
    EXPECT_EQ(report.tables.row_count, c.file == def ? 6 : 1);
    // The start's writing of the default file must stay in the StartedFolder laid over this
    // service; a call that changed the folder would be logged here with another ending.
    for (const std::string& call : logged.calls()) EXPECT_TRUE(call.ends_with(" read")) << call;
    if (c.source == Source::kFallback) {
      EXPECT_EQ(report.named, c.settings->substr(0, c.settings->find('\r')));
      EXPECT_EQ(report.named_error, c.named_error);
    }
  }
}

// The direction the start takes from line 2, and the name of line 1 as the report shows it.
TEST(CheckCurrent, TheSettingsAsTheStartReadsThem) {
  struct Case {
    std::string settings;
    Direction direction;
    bool told;
    std::string source;
  } cases[] = {
      {"mine.def\r\n 2 \r\n", Direction::kWidthToColour, true,
       "定義ファイル: mine.def（Penmap.cfg の 1 行目）"},
      {"mine.def\r\n2.5\r\n", Direction::kWidthToColour, true,
       "定義ファイル: mine.def（Penmap.cfg の 1 行目）"},
      {"mine.def\r\n3\r\n", Direction::kColourToWidth, true,
       "定義ファイル: mine.def（Penmap.cfg の 1 行目）"},
      {"mine.def\r\n", Direction::kColourToWidth, false,
       "定義ファイル: mine.def（Penmap.cfg の 1 行目）"},
      {"mine.def\n 2 \n", Direction::kColourToWidth, false,
       "定義ファイル: 標準色太.def（Penmap.cfg の指す mine.def\\x0A 2 \\x0A は開けない"
       "（エラー 63: " +
           std::string(error_meaning_utf8(63)) + "）ので、既定のファイル）"},
      {"\r\n 2 \r\n", Direction::kWidthToColour, true,
       "定義ファイル: 標準色太.def（Penmap.cfg の指す （空） は開けない（エラー 55: " +
           std::string(error_meaning_utf8(55)) + "）ので、既定のファイル）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    platform::MemoryFileService fs;
    fs.set_bytes(kSettingsFile, c.settings);
    // Present in every case, so a fallback comes from the name the settings give and not from a
    // missing file.
    fs.set_bytes("mine.def", "7 1\r\n");
    const Report report = check_current(fs);
    EXPECT_EQ(report.direction, c.direction);
    EXPECT_EQ(report.direction_told, c.told);
    EXPECT_EQ(source_text(report), c.source);
  }
}

TEST(CheckCurrent, AnUnreadableSettingsFileStopsTheTool) {
  platform::MemoryFileService fs;
  fs.set_bytes(kSettingsFile, "mine.def\r\n");
  platform::FaultyFileService faulty(fs);
  faulty.deny(kSettingsFile);
  // Had the settings been taken as absent, the default file would be checked and the status would
  // be 0.
  EXPECT_EQ(check_current(faulty).exit_status(), err::kAccessDenied);
}

// What stops the start stops the tool before it reads a definition file: the report names
// the file and the start's step.
TEST(CheckCurrent, WhatStopsTheStart) {
  const struct {
    const char* name;
    std::string settings;  // empty: none
    std::string folder;    // a folder of this name
    // The status is the error number itself, as exit_status returns open_error before it looks at
    // anything else.
    int status, step;
    std::string_view file;
  } cases[] = {
      {"a default file that is a folder", "", std::string(kDefaultDefFile), 75, 2, kDefaultDefFile},
      {"a settings file that is a folder", "", std::string(kSettingsFile), 75, 3, kSettingsFile},
      {"a direction out of range", "mine.def\r\n99999\r\n", "", 6, 5, kSettingsFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileService fs;
    if (!c.settings.empty()) fs.set_bytes(kSettingsFile, c.settings);
    if (!c.folder.empty()) fs.add_folder(c.folder);
    const Report report = check_current(fs);
    EXPECT_EQ(report.exit_status(), c.status);
    EXPECT_EQ(report.start_step, c.step);
    EXPECT_EQ(report.file, c.file);
    // start_settings threw, so check_current returned before it chose a source.
    EXPECT_EQ(report.source, Source::kNone);
  }
}

TEST(CheckFile, AFileThatCannotBeOpened) {
  platform::MemoryFileService fs;
  fs.set_bytes("locked.def", "1 2\r\n");
  platform::FaultyFileService faulty(fs);
  // The file exists but is refused, which keeps this case apart from the missing one.
  faulty.deny("locked.def");
  // check_file reports the error of the very file it was given; only check_current falls back to
  // the default file.
  EXPECT_EQ(check_file(faulty, "missing.def").exit_status(), err::kFileNotFound);
  EXPECT_EQ(check_file(faulty, "locked.def").exit_status(), err::kAccessDenied);
  EXPECT_EQ(check_file(faulty, "bad*.def").exit_status(), err::kBadFileName);
}

}  // namespace
}  // namespace penmap::check
