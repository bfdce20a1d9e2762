/*
 * Gives the end-to-end tests their working folder, their expected bytes and their reading of a
 * finished run. A test fills a Folder, passes it with a scenario to run_headless, and then
 * compares the files left behind and the transcript in Run with text built by the helpers at the
 * end. File names travel as UTF-8 and become paths in one place, while file contents are raw
 * bytes. Watcher acts on the running program from a second thread and must be stopped before its
 * options go away.
 */
#include "tests/e2e_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "messages/form.h"
#include "platform/cp932.h"

namespace penmap::e2e {
namespace {

// Going through u8string makes the path read the bytes as UTF-8 on every system; from a plain char
// string Windows would take them in its own code page and garble a name such as kDefName.
std::filesystem::path utf8_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::string setting(const char* name, const char* built_in) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v ? v : built_in;
}

std::string headless_path() { return setting("PENMAP_HEADLESS", PENMAP_HEADLESS_PATH); }

Folder::Folder() : path_(utf8_of(folder_.path())) {}

// This body runs before the member folder_ is destroyed, so the modes are opened up again before
// the temporary folder goes. The add option keeps the bits already there.
Folder::~Folder() {
  std::error_code ec;
  // Make everything writable again, in case a test locked something down.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
}

std::filesystem::path Folder::at(std::string_view name) const {
  return utf8_path(path_) / utf8_path(name);
}

std::string Folder::full(std::string_view name) const {
  return path_ + static_cast<char>(std::filesystem::path::preferred_separator) + std::string(name);
}

void Folder::write(std::string_view name, std::string_view bytes) const {
  // Binary mode keeps CR LF and the 0x1A byte as given; text mode on Windows would translate them.
  std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

void Folder::make_folder(std::string_view name) const {
  std::filesystem::create_directory(at(name));
}

void Folder::remove(std::string_view name) const { std::filesystem::remove(at(name)); }

std::string Folder::read(std::string_view name) const {
  std::ifstream in(at(name), std::ios::binary);
  // A marker instead of an exception lets a test expect a missing file with the same EXPECT_EQ it
  // uses for contents.
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Folder::exists(std::string_view name) const { return std::filesystem::exists(at(name)); }

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    out.push_back(utf8_of(e.path().filename()));
  }
  // Directory order is unspecified. The sort is by bytes, so "Penmap.cfg" comes before
  // "kuv_temp.pt", and kDefName, which starts above ASCII, comes last.
  std::sort(out.begin(), out.end());
  return out;
}

void Folder::copy_example(std::string_view name) const {
  const auto from = utf8_path(setting("PENMAP_EXAMPLES", PENMAP_EXAMPLES_DIR)) / utf8_path(name);
  std::filesystem::copy_file(from, at(name), std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> Run::events(std::string_view name) const {
  // The closing quote is part of the prefix, so a name matches only as a whole; the event must be
  // the first key of its line.
  const std::string head = "{\"event\":\"" + std::string(name) + "\"";
  std::vector<std::string> out;
  for (const auto& line : transcript) {
    if (line.rfind(head, 0) == 0) out.push_back(line);
  }
  return out;
}

std::string Run::last_screen() const {
  const auto screens = events("screen");
  return screens.empty() ? "<no screen>" : screens.back();
}

Run run_headless(const Folder& folder, std::string_view scenario,
                 const std::vector<std::string>& extra_args, int signal_after_ms) {
  RunOptions options;
  options.extra_args = extra_args;
  if (signal_after_ms > 0) {
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(signal_after_ms);
    // due is captured by value, since the function outlives this block.
    options.when = [due] { return std::chrono::steady_clock::now() >= due; };
    options.then = stop_program;
  }
  return run_headless(folder, scenario, options);
}

// The thread keeps a reference to options, so they must live until stop() returns. Without both
// functions no thread starts, and stop() has nothing to join.
Watcher::Watcher(const RunOptions& options, int pid) {
  if (!options.when || !options.then) return;
  thread_ = std::thread([this, &options, pid] {
    while (!done_) {
      if (options.when()) {
        options.then(pid);
        // Returning here limits then to one call per run.
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
}

void Watcher::stop() {
  // The flag is set before the join; otherwise the join could wait forever for a condition that
  // never holds. A second call, from the destructor, finds nothing joinable.
  done_ = true;
  if (thread_.joinable()) thread_.join();
}

Run finished_run(int status, const std::string& out, const std::string& err) {
  Run run;
  run.status = status;
  run.err = err;
  std::istringstream lines(out);
  // The line end closing the output adds no empty entry: "a\nb\n" gives two lines.
  for (std::string line; std::getline(lines, line);) run.transcript.push_back(line);
  return run;
}

std::string default_definition() {
  // In each row the first number is the colour and the second the width: with RADIO1, colour 7
  // gives 1, while colour 8 has no row and leaves its record's last field alone.
  return crlf_file({
      sjis("!色対応Cad <------> Kurvan(太さ対応)変換"),
      sjis("!  ! の後ろはコメントです"),
      sjis("!   JW-Cad色    Kurvan太さ"),
      sjis("!必要なのは、この下(↓)から"),
      sjis("    7           1       !水"),
      sjis("    3           2       !黒(白バックの時)"),
      sjis("    2           3       !緑"),
      sjis("    1           4       !黄"),
      sjis("    5           5       !紫"),
      sjis("    6           6       !青"),
      sjis("!この上(↑)まで"),
      sjis("!拡張子を def として保存し、実行時指定する"),
      sjis("!次回起動時は、前回の設定ファイルを覚えてます"),
      sjis("!JW(Auto)-CADユーザーは"),
      sjis("!段々太くするつもりで書く人と"),
      sjis("!段々細くするつもりで書く人と"),
      sjis("!他の人が利用できにくいようにごちゃごちゃに書く性悪がいますから"),
      sjis("!おつきあいのある種類分の def ファイルをエディターで書いて保存しておきましょう"),
      sjis("!ファイル名:標準色太.def は、既定値なので、ユーザー設定不可です"),
  });
}

std::string sjis(std::string_view utf8) {
  auto bytes = platform::utf8_to_cp932(utf8);
  // Throwing stops a test whose expected text cannot be encoded, rather than comparing against
  // altered bytes.
  if (!bytes) throw std::runtime_error("not writable in code page 932: " + std::string(utf8));
  return *bytes;
}

std::string lines_crlf(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) (out += l) += "\r\n";
  return out;
}

std::string crlf_file(std::initializer_list<std::string_view> lines) {
  // An empty list gives the single byte 0x1A, the form of a converted empty drawing.
  return lines_crlf(lines) + '\x1a';
}

std::string settings(std::string_view def_file, std::string_view mode) {
  return crlf_file({def_file, mode});
}

std::string json_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Only these two characters are escaped, so C:\a becomes C:\\a; UTF-8 bytes pass unchanged,
    // and so would control characters.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string label_event(std::string_view shown) {
  return "{\"event\":\"text\",\"control\":\"TEXT1\",\"text\":\"" + json_text(shown) + "\"}";
}

std::string unreadable_label_event(std::string_view chosen) {
  return label_event(std::string(chosen) + std::string(messages::kDefinitionUnreadableUtf8));
}

std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

}  // namespace penmap::e2e
