// Runs the real penmap-headless in a fresh folder and reads back what it left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace penmap::e2e {

// A fresh temporary folder, removed with everything in it at the end of the test.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& path() const { return path_; }
  // name is the file's name as the system shows it (UTF-8).
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The names in the folder, sorted.
  std::vector<std::string> names() const;
  // Copies a file of examples/ into the folder.
  void copy_example(std::string_view name) const;

 private:
  std::string path_;
};

struct Run {
  int status = -1;               // exit status, or 128 + signal
  std::vector<std::string> transcript;  // the JSON lines
  std::string err;               // standard error
  // The transcript lines whose event is name.
  std::vector<std::string> events(std::string_view name) const;
  // The one screen object before the end.
  std::string last_screen() const;
};

// Runs penmap-headless in folder with scenario on standard input. extra_args are passed on.
// signal_after_ms > 0: SIGTERM is sent that long after the start.
Run run_headless(const Folder& folder, std::string_view scenario,
                 const std::vector<std::string>& extra_args = {}, int signal_after_ms = 0);

// The code page 932 bytes of UTF-8 text, and back (for readable test data).
std::string sjis(std::string_view utf8);

// Lines joined with CR LF after each, and the end-of-file byte: a file the tool writes.
std::string crlf_file(std::initializer_list<std::string_view> lines);

}  // namespace penmap::e2e
