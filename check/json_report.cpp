// The definition report as JSON lines: one object a line, in the order of the text report.
#include "check/messages.h"
#include "check/report.h"
#include "util/json.h"

namespace penmap::check {
namespace {

using util::json::Object;

template <typename Numbers>
std::string lines_json(const Numbers& lines) {
  std::vector<std::string> items;
  items.reserve(lines.size());
  for (const auto n : lines) items.push_back(std::to_string(n));
  return util::json::array(items);
}

// Members that do not apply are left out instead of being written as zero or empty, so a script
// has to test for their presence. Only reason and message are in each finding.
std::string findings_json(const Line& line) {
  std::vector<std::string> items;
  for (const Finding& f : line.findings) {
    Object o;
    o.string("reason", key(f.note));
    if (f.field > 0) o.number("field", f.field);
    if (!f.text.empty()) o.string("text", shown(f.text));
    // The number goes out even when it is 0, which is why the note decides here and not the value.
    if (f.note == Note::kTrailing || f.note == Note::kRounded || f.note == Note::kNotANumber) {
      o.number("number", f.number);
    }
    if (f.by_rounding) {
      // kOverflow: what rounding gives; kRounded: the number lay halfway, rounded to even.
      if (f.note == Note::kOverflow) {
        // A field of 32767.5 gives 32768 here. For a number too large in itself by_rounding stays
        // false, and this member is left out.
        o.number("rounded", f.rounded);
      } else {
        // 2.5 stored as 2 gets this mark, since rounding half up would give 3; 3.5 stored as 4
        // does not, as both ways agree.
        o.raw("half_to_even", "true");
      }
    }
    if (f.line_applies > 0) o.number("line_applies", f.line_applies);
    if (!f.lines.empty()) o.raw("lines", lines_json(f.lines));
    if (f.after_stop) o.raw("once_mended", "true");
    o.string("message", message(line, f));
    items.push_back(o.str());
  }
  return util::json::array(items);
}

// Both line() and end() go through begin(), so the file object is written first even for a report
// without lines; end() then closes the output with the summary.
class JsonReport : public ReportWriter {
 public:
  explicit JsonReport(Output& out) : out_(out) {}

  void line(const Report& report, const Line& line) override {
    begin(report);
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
      // The kinds that are neither a pair nor an error share one object kind; reason tells them
      // apart.
      default:
        o.string("kind", "ignored").string("reason", key(line.kind));
        o.number("fields", line.field_count);
        if (line.looks_empty) o.raw("looks_empty", "true");
        break;
    }
    o.string("text", shown(line.text));
    o.string("message", reading_text(line));
    o.raw("findings", findings_json(line));
    out_.line(o.str());
  }

  void end(const Report& report) override {
    begin(report);
    if (report.lines_passed_over > 0) {
      out_.line(Object()
                    .string("kind", "passed_over")
                    .number("lines", report.lines_passed_over)
                    .raw("first_lines", lines_json(report.passed_over.first))
                    .number("shown_per_kind", kShownPerKind)
                    .str());
    }
    // After an open error no row objects are written, but the summary below still follows.
    if (report.open_error == 0) {
      // Rows numbered from 1, as the lines' readings number them.
      for (int i = 0; i < report.pairs_in_effect(); ++i) {
        const Pair& pair = report.tables.rows[static_cast<std::size_t>(i)];
        out_.line(Object()
                      .string("kind", "row")
                      .number("row", i + 1)
                      .number("colour", pair.colour)
                      .number("width", pair.width)
                      .str());
      }
    }
    out_.line(Object()
                  .string("kind", "summary")
                  .number("pairs", report.pairs_in_effect())
                  .number("findings", report.finding_count())
                  .number("status", report.exit_status())
                  .str());
  }

 private:
  // The file object comes first.
  void begin(const Report& report) {
    // Only the first call writes, so the file's name, source, error and notes must be final in the
    // report by then; a note added later would not appear.
    if (begun_) return;
    begun_ = true;
    Object file;
    file.string("kind", "file").number("version", kJsonVersion);
    file.string("name", shown(report.file));
    file.string("source", key(report.source));
    if (report.source == Source::kFallback) {
      file.string("named", shown(report.named));
      file.number("named_error", report.named_error);
    }
    if (report.open_error != 0) file.number("error", report.open_error);
    out_.line(file.str());
    for (FileNote note : report.file_notes) {
      Object o;
      o.string("kind", "file_note").string("reason", key(note));
      o.raw("finding", is_finding(note) ? "true" : "false");
      if (note == FileNote::kNulBytes) o.number("bytes", static_cast<long long>(report.nul_bytes));
      if (note == FileNote::kLineFeeds) {
        o.number("lines", static_cast<long long>(report.joined.count));
        o.raw("first_lines", lines_json(report.joined.first));
      }
      o.string("message", message(report, note));
      out_.line(o.str());
    }
  }

  Output& out_;
  bool begun_ = false;
};

}  // namespace

// The writer keeps a reference to out, so out must outlive it.
std::unique_ptr<ReportWriter> json_report(Output& out) { return std::make_unique<JsonReport>(out); }

}  // namespace penmap::check
