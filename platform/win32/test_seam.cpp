/*
 * Stands in for the modal dialogs through two files in one folder: a dialog becomes one appended
 * record, and its answer is the next unread line of the answers. message, help and open_file build
 * the record and pass it to meet, which writes it and then calls answer. The answer counter is the
 * only state that moves, so dialogs must come in the order of the answer lines.
 */
#include "platform/win32/test_seam.h"

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "platform/win32/win32_text.h"

namespace penmap::platform {
namespace {

// A field on one line.
std::string escaped(std::wstring_view text) {
  std::string out;
  // The four escaped characters are ASCII, so they never match a byte inside a longer UTF-8
  // sequence. Doubling the backslash keeps a typed \t apart from a tab.
  for (char c : utf16_to_utf8(text)) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<TestSeam> TestSeam::from_environment() {
  const wchar_t* folder = _wgetenv(L"PENMAP_TEST_SEAM");
  if (folder == nullptr || *folder == L'\0') return std::nullopt;
  return TestSeam(std::filesystem::path(folder));
}

std::string TestSeam::meet(const std::string& record) {
  {
    // The inner block closes the log, so the record is written out before the answer is read.
    std::ofstream log(folder_ / L"dialogs.txt", std::ios::binary | std::ios::app);
    log << record << "\n";
  }
  return answer();
}

std::string TestSeam::answer() {
  std::ifstream answers(folder_ / L"answers.txt", std::ios::binary);
  std::string line;
  bool found = false;
  for (int i = 0; i <= answers_ && std::getline(answers, line); ++i) found = i == answers_;
  ++answers_;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return found ? line : std::string();
}

std::string TestSeam::message(std::wstring_view caption, std::wstring_view text, UINT flags,
                              bool owned) {
  std::ostringstream record;
  record << "message\t" << escaped(caption) << "\t" << escaped(text) << "\t" << std::hex << flags
         << "\t" << (owned ? 1 : 0);
  return meet(record.str());
}

std::string TestSeam::help(const HelpWindowText& help, bool owned) {
  std::ostringstream record;
  record << "help\t" << escaped(help.caption) << "\t" << escaped(help.text) << "\t"
         << escaped(help.commands) << "\t" << (owned ? 1 : 0);
  return meet(record.str());
}

bool TestSeam::open_file(OPENFILENAMEW& ofn, bool owned) {
  std::wstring filter;
  // The filter is a run of NUL-ended strings closed by an empty one: "A\0*.a\0\0" is recorded as
  // "A|*.a|".
  for (const wchar_t* p = ofn.lpstrFilter; *p != L'\0'; p += std::wcslen(p) + 1) {
    filter += std::wstring(p) + L"|";
  }
  std::ostringstream record;
  record << "file\t" << escaped(ofn.lpstrTitle) << "\t" << escaped(filter) << "\t"
         << escaped(ofn.lpstrFile) << "\t" << escaped(ofn.lpstrInitialDir) << "\t" << std::hex
         << ofn.Flags << "\t" << (owned ? 1 : 0);
  const std::string answer = meet(record.str());
  constexpr std::string_view kChoose = "choose\t";
  if (answer.rfind(kChoose, 0) != 0) return false;
  const std::wstring path = utf8_to_utf16(answer.substr(kChoose.size()));
  // nMaxFile counts the closing NUL, so a size of 260 takes at most 259 characters; a longer path
  // is answered as Cancel, with the buffer untouched.
  if (path.size() >= ofn.nMaxFile) return false;
  std::copy(path.begin(), path.end(), ofn.lpstrFile);
  ofn.lpstrFile[path.size()] = L'\0';
  SetCurrentDirectoryW(std::filesystem::path(path).parent_path().c_str());
  return true;
}

void TestSeam::write_text(const TextArea& area) const {
  std::ofstream out(folder_ / L"text.txt", std::ios::binary | std::ios::trunc);
  for (int r = 0; r < area.rows(); ++r) out << area.row(r) << "\r\n";
}

}  // namespace penmap::platform
