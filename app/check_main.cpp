// penmap-check [--json] [FILE]: how Penmap reads a definition file, line by line. Without
// FILE, the definition file the settings file of the current folder names. Writes no file.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "errors/error.h"
#include "platform/console.h"
#include "platform/cp932.h"
#include "platform/file_service.h"
#include "platform/headless/json.h"

namespace {

using namespace penmap;
using platform::cp932_to_display;
using platform::json::Object;

void write_line(std::string_view utf8) { platform::write_console(std::string(utf8) + "\n"); }

std::string findings_json(const check::Line& line) {
  std::vector<std::string> items;
  for (const check::Finding& f : line.findings) {
    Object o;
    o.string("reason", check::key(f.note));
    if (f.field > 0) o.number("field", f.field);
    if (!f.text.empty()) o.string("text", cp932_to_display(f.text));
    if (f.note == check::Note::kTrailing || f.note == check::Note::kRounded ||
        f.note == check::Note::kNotANumber) {
      o.number("number", f.number);
    }
    if (f.line_applies > 0) o.number("line_applies", f.line_applies);
    if (!f.lines.empty()) {
      std::vector<std::string> lines;
      for (int n : f.lines) lines.push_back(std::to_string(n));
      o.raw("lines", platform::json::array(lines));
    }
    o.string("message", cp932_to_display(check::message(line, f)));
    items.push_back(o.str());
  }
  return platform::json::array(items);
}

void write_json(const check::Report& report) {
  Object file;
  file.string("kind", "file").string("name", cp932_to_display(report.file));
  file.string("source", check::key(report.source));
  if (report.source == check::Source::kFallback) {
    file.string("named", cp932_to_display(report.named)).number("named_error", report.named_error);
  }
  if (report.open_error != 0) file.number("error", report.open_error);
  write_line(file.str());
  for (const check::Line& line : report.lines) {
    if (!check::is_shown(line)) continue;
    Object o;
    o.number("line", line.number);
    switch (line.kind) {
      case LineKind::kPair:
        o.string("kind", "pair").number("colour", line.colour).number("width", line.width);
        o.number("row", line.row);
        break;
      case LineKind::kError:
        o.string("kind", "error").number("error", line.error);
        break;
      default:
        o.string("kind", "ignored").string("reason", check::key(line.kind));
        o.number("fields", line.field_count);
        break;
    }
    o.string("text", cp932_to_display(line.text));
    o.string("message", cp932_to_display(check::reading_text(line)));
    o.raw("findings", findings_json(line));
    write_line(o.str());
  }
  for (check::FileNote note : report.file_notes) {
    Object o;
    o.string("kind", "file_note").string("reason", check::key(note));
    o.raw("finding", check::is_finding(note) ? "true" : "false");
    o.string("message", cp932_to_display(check::message(note)));
    write_line(o.str());
  }
  if (report.open_error == 0 && report.error == 0) {
    for (int r = 1; r <= report.tables.PAIR_COUNT; ++r) {
      const auto& row = report.tables.PAIR_TABLE[static_cast<std::size_t>(r)];
      write_line(Object()
                     .string("kind", "row")
                     .number("row", r)
                     .number("colour", row[1])
                     .number("width", row[2])
                     .str());
    }
  }
  write_line(Object()
                 .string("kind", "summary")
                 .number("pairs", report.error == 0 ? report.tables.PAIR_COUNT : 0)
                 .number("findings", report.finding_count())
                 .number("status", report.exit_status())
                 .str());
}

}  // namespace

int main(int argc, char** argv) {
  platform::use_binary_standard_streams();
  bool json = false;
  std::optional<std::optional<std::string>> file;  // set: a file was named
  for (const std::optional<std::string>& arg : platform::program_arguments(argc, argv)) {
    if (arg == "--json") {
      json = true;
    } else if ((arg && arg->starts_with("-")) || file) {
      std::fputs("usage: penmap-check [--json] [FILE]\n", stderr);
      return check::kUsageStatus;
    } else {
      file = arg;
    }
  }
  try {
    const auto fs = platform::make_system_file_service();
    check::Report report;
    if (file) {
      // A name code page 932 cannot hold is one the tool cannot be given: "?" makes it
      // the tool's error 55.
      report = check::check_file(*fs, file->value_or(std::string(1, '?')));
    } else {
      report = check::check_current(*fs);
    }
    if (json) {
      write_json(report);
    } else {
      for (const std::string& line : check::report_text(report)) {
        write_line(cp932_to_display(line));
      }
    }
    return report.exit_status();
  } catch (const Error& e) {
    std::fprintf(stderr, "penmap-check: %s\n", e.what());
    return e.number();
  }
}
