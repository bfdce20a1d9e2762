/*
 * Builds drawings in memory together with the bytes their conversion must give, reads the state of
 * a test folder, and checks what a run's transcript reports. The folder queries that touch the
 * file system themselves get their paths from path_of, and record_loop_running combines two
 * queries to tell that a run is in the middle of its work. The transcript checks search the raw
 * JSON text without parsing it, so they depend on the order of an event's members.
 */
#include "tests/fault_support.h"

#include "errors/error_meaning.h"

#include <algorithm>
#include <filesystem>

namespace penmap::e2e {

namespace fs = std::filesystem;

namespace {

// The path of name in dir; the names are UTF-8 on every system.
fs::path path_of(const Folder& dir, std::string_view name) {
  const std::string utf8 = dir.path() + "/" + std::string(name);
  // On Windows a plain char string would be read in the system's code page; char8_t makes the path
  // decode as UTF-8, which the Japanese names need.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

Drawing make_drawing(int records) {
  // The default pairs, colour to width; -1: no pair, the width stays.
  constexpr int kWidthOf[10] = {-1, 4, 3, 2, -1, 5, 6, 1, -1, -1};
  const std::string text = sjis("ch 1.000 2.000 寸法線") + "\r\n";
  Drawing block;
  const int distinct = std::min(records, 1000);
  for (int i = 0; i < distinct; ++i) {
    if (i % 50 == 49) {
      block.as_read += text;
      block.converted += text;
      continue;
    }
    const int colour = i % 10;
    const int width = i / 10 % 10;
    const std::string x = std::to_string(i) + ".250";
    std::string head = "/\t ";
    head += x;
    head += " -12.500 ";
    head += x;
    head += " 300.000 1 ";
    head += std::to_string(colour);
    head += " 0 0 ";
    block.as_read += head + std::to_string(width) + "\r\n";
    block.converted +=
        head + std::to_string(kWidthOf[colour] < 0 ? width : kWidthOf[colour]) + "\r\n";
  }
  Drawing d;
  // The test keeps 0 records from dividing by zero. 2500 records give two blocks, so 2000 lines;
  // 30 give one block of 30.
  const int blocks = distinct == 0 ? 0 : records / distinct;
  d.as_read.reserve(block.as_read.size() * static_cast<std::size_t>(blocks));
  // Old and new widths are single digits, so both forms are equally long, but for the closing
  // 0x1a.
  d.converted.reserve(d.as_read.capacity() + 1);
  for (int b = 0; b < blocks; ++b) {
    d.as_read += block.as_read;
    d.converted += block.converted;
  }
  d.converted += '\x1a';
  return d;
}

Drawing drawing_of(int n) {
  Drawing d;
  for (int i = 0; i < n; ++i) {
    const std::string x = std::to_string(i % 1000);
    // The sixth number is the colour, the ninth the width: 9 becomes 1. The converted record also
    // gains a tab after the slash, so it is one byte longer.
    d.as_read += "/ " + x + " 2 3 4 5 7 6 7 9\r\n";
    d.converted += "/\t " + x + " 2 3 4 5 7 6 7 1\r\n";
  }
  d.converted += '\x1a';
  return d;
}

std::string long_header(int lines) {
  std::string header = "h\r\n";
  for (int i = 0; i < lines; ++i) header += "header line " + std::to_string(i) + "\r\n";
  return header;
}

::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // The four-iterator form stops at the shorter end: where one string is the start of the other,
  // the difference lies at the shorter length.
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure()
         << actual.size() << " bytes instead of " << expected.size()
         << ", first difference at byte " << at << ": \"" << actual.substr(from, 80)
         << "\" instead of \"" << expected.substr(from, 80) << "\"";
}

std::uintmax_t size_of(const Folder& dir, std::string_view name) {
  std::error_code ec;
  const auto n = fs::file_size(path_of(dir, name), ec);
  // On failure file_size returns the largest value, which would pass for a huge file. A file that
  // vanishes while a run works counts as 0 too.
  return ec ? 0 : n;
}

bool is_folder(const Folder& dir, std::string_view name) {
  return fs::is_directory(path_of(dir, name));
}

std::string new_file_of(const Folder& dir, std::string_view name) {
  const std::string start = std::string(name) + ".penmap-";
  for (const std::string& entry : dir.names()) {
    if (entry.starts_with(start) && entry.ends_with(".new")) return entry;
  }
  return {};
}

bool record_loop_running(const Folder& dir, const std::string& drawing) {
  const std::string made = new_file_of(dir, "kuv_temp.pt");
  // Comparing sizes is enough to tell an unconverted drawing: the converted forms made here are
  // longer, by at least the 0x1a.
  return !made.empty() && size_of(dir, made) > 0 && size_of(dir, "kuv_temp.pt") == drawing.size();
}

std::map<std::string, std::string> snapshot(const Folder& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& name : dir.names()) {
    const fs::path path = path_of(dir, name);
    // Links are tested first because is_directory follows them and would report a link to a folder
    // as a folder.
    if (fs::is_symlink(path)) {
      out[name] = "link to " + fs::read_symlink(path).string();
    } else if (fs::is_directory(path)) {
      out[name] = "folder";
    } else {
      out[name] = dir.read(name);
    }
  }
  return out;
}

std::string end_object(int code) {
  return "{\"event\":\"end\",\"code\":" + std::to_string(code) + "}";
}

void expect_fallback_shown(const Run& run, std::string_view file, int number) {
  const auto messages = run.events("message");
  // ASSERT leaves only this function, before messages[0] is touched; the calling test goes on.
  ASSERT_EQ(messages.size(), 1u) << run.err;
  EXPECT_EQ(
      messages[0].rfind("{\"event\":\"message\",\"caption\":\"定義ファイルを読めません\",", 0), 0u)
      << messages[0];
  for (const std::string& part :
       {"「" + json_text(file) + "」を読めません", std::string(error_meaning_utf8(number)),
        "「" + std::string(kDefName) + "」の組を使います"}) {
    EXPECT_NE(messages[0].find(part), std::string::npos) << part << " in " << messages[0];
  }
}

void expect_error_end(const Run& run, int number, std::string_view where) {
  EXPECT_EQ(run.status, number) << run.err;
  const auto errors = run.events("error");
  ASSERT_EQ(errors.size(), 1u);
  const std::string n = std::to_string(number);
  EXPECT_EQ(errors[0].rfind("{\"event\":\"error\",\"number\":" + n + ",", 0), 0u) << errors[0];
  // The closing quote and the help key pin the position to the end of the member before the help.
  EXPECT_NE(errors[0].find(std::string(where) + ":エラー[" + n + "]\",\"help\":\""),
            std::string::npos)
      << errors[0];
  ASSERT_FALSE(run.transcript.empty());
  EXPECT_EQ(run.transcript.back(), end_object(number));
}

std::string help_of(const Run& run) {
  const auto errors = run.events("error");
  // The bracketed text stands in for the help, so a failed word search prints the reason.
  if (errors.size() != 1) return "<" + std::to_string(errors.size()) + " error events>";
  const std::string key = ",\"help\":\"";
  const std::size_t at = errors[0].find(key);
  if (at == std::string::npos || errors[0].size() < at + key.size() + 2) return "<no help>";
  // Drops the closing quote and brace, which takes help to be the last member. The size check
  // above keeps this length from wrapping below zero.
  return errors[0].substr(at + key.size(), errors[0].size() - at - key.size() - 2);
}

void expect_help_holds(const Run& run, std::initializer_list<std::string_view> words) {
  const std::string help = help_of(run);
  for (const std::string_view word : words) {
    // The help is still JSON-escaped, so each word is escaped the same way before the search.
    EXPECT_NE(help.find(json_text(word)), std::string::npos) << word << "\n" << help;
  }
}

void put_exchange(const Folder& dir, std::string_view drawing, std::string_view header,
                  std::string_view cfg) {
  dir.write("kuv_temp.pt", drawing);
  dir.write("kuv_temp.txt", header);
  dir.write("Penmap.cfg", cfg);
}

void expect_exchange_left(const Folder& dir, const std::string& pt, const std::string& txt,
                          const std::string& cfg) {
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.pt"), pt));
  EXPECT_TRUE(same_bytes(dir.read("kuv_temp.txt"), txt));
  EXPECT_EQ(dir.read("Penmap.cfg"), cfg);
  EXPECT_EQ(dir.read(kDefName), default_definition());
}

std::vector<std::string> listing(std::initializer_list<const char*> list) {
  std::vector<std::string> names(list.begin(), list.end());
  // Sorts by bytes: "Penmap.cfg" comes before "kuv_temp.pt", and Japanese names follow the ASCII
  // ones.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace penmap::e2e
