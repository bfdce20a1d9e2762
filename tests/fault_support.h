// What the fault and kill tests share: a drawing with its converted form, comparisons of
// big files, the state of a folder, and how a run ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e_support.h"

namespace penmap::e2e {

inline const std::string kHeader = "h\r\nscale 1/100\r\n";
inline const std::string kHeaderConverted = "hd\r\nscale 1/100\r\n\x1a";

struct Drawing {
  std::string as_read;
  std::string converted;  // colour to width with the default pairs
};

// A drawing of "/" records with every colour and width from 0 to 9, and a text line (which
// passes through) every 50th line: a block of up to 1000 distinct lines, repeated for as many
// whole blocks as records holds.
Drawing make_drawing(int records);

// A drawing of n records of colour 7, which the default pairs give width 1: short lines,
// so that a big drawing is quick to make.
Drawing drawing_of(int n);

// A header of "h" and lines more lines, long enough that another program can act while
// the run copies it.
std::string long_header(int lines);

// For files too big to print: their sizes and where they first differ.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected);

// The size of a file in dir, 0 when there is none.
std::uintmax_t size_of(const Folder& dir, std::string_view name);
bool is_folder(const Folder& dir, std::string_view name);
// The name of a run's new file beside name in dir ("kuv_temp.pt.penmap-....new"); empty
// when there is none.
std::string new_file_of(const Folder& dir, std::string_view name);
// The drawing stands as it was and the run's new drawing beside it has data: the record
// loop runs.
bool record_loop_running(const Folder& dir, const std::string& drawing);

// Everything in dir by name: a file's bytes, "link to TARGET" for a symbolic link (not
// followed), "folder" for a folder.
std::map<std::string, std::string> snapshot(const Folder& dir);

// The drawing, the header and the settings file in dir.
void put_exchange(const Folder& dir, std::string_view drawing, std::string_view header,
                  std::string_view cfg);

// The drawing, the header and the settings file in dir hold pt, txt and cfg, and the default
// definition file is as the start writes it.
void expect_exchange_left(const Folder& dir, const std::string& pt, const std::string& txt,
                          const std::string& cfg);

// The names, sorted as Folder::names() gives them.
std::vector<std::string> listing(std::initializer_list<const char*> list);

std::string end_object(int code);

// The run showed one message box, that of a definition file that could not be read: it
// names file (UTF-8) and says what error number means, and the default file is in effect.
void expect_fallback_shown(const Run& run, std::string_view file, int number);

// The run ended with the report of error number at where ("MAINFORM [6行]": the module and
// the step), and that number as its exit status.
void expect_error_end(const Run& run, int number, std::string_view where);

// The Help's explanation of the run's one error, as the transcript writes it in JSON.
std::string help_of(const Run& run);
// The explanation holds each of words (UTF-8).
void expect_help_holds(const Run& run, std::initializer_list<std::string_view> words);

}  // namespace penmap::e2e
