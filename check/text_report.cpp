// The definition report as text, UTF-8.
#include "check/messages.h"
#include "check/report.h"
#include "definitions/overview.h"
#include "messages/check_report.h"
#include "platform/cp932.h"

namespace penmap::check {
namespace {

constexpr std::string_view kReadingIndent = "    ";
constexpr std::string_view kNoteIndent = "      ";
// A line's text is cut after this many bytes.
constexpr std::size_t kShownBytes = 160;

// Writes each line as its head and text, its reading, then its findings, and leaves the totals to
// end(). The source and the whole-file notes go out once, before whichever of the two writes
// first.
class TextReport : public ReportWriter {
 public:
  explicit TextReport(Output& out) : out_(out) {}

  void line(const Report& report, const Line& line) override {
    begin(report);
    // Stays valid across end_line: a flush clears this same string and does not replace it.
    std::string& text = out_.text();
    append_format(text, messages::kLineHeadUtf8, {line.number});
    append_shown(text, line.text, kShownBytes);
    out_.end_line();
    text += kReadingIndent;
    append_reading(text, line);
    out_.end_line();
    for (const Finding& f : line.findings) {
      text += kNoteIndent;
      append_message(text, line, f);
      out_.end_line();
    }
  }

  void end(const Report& report) override {
    // This error and the one below return before begin(), so here end() adds neither the source
    // nor the file notes.
    if (report.open_error != 0 && report.file == kSettingsFile) {
      out_.line(format(messages::kSettingsErrorUtf8, {report.file, error_text(report.open_error)}));
      return;
    }
    if (report.start_step != 0) {
      out_.line(format(messages::kDefaultFileErrorUtf8,
                       {shown_name(report.file), error_text(report.open_error)}));
      return;
    }
    // Needed here too: when no line was shown, line() never ran and the source is still untold.
    begin(report);
    if (report.open_error != 0) {
      out_.line(open_error_text(report.file, report.open_error));
      // Only a file given as an argument gets the sentence that names the default file.
      if (report.source == Source::kArgument) {
        out_.line(format(messages::kOpenFallbackUtf8, {shown_name(kDefaultDefFile)}));
      }
      out_.line(format(messages::kDefinitionUnusableUtf8, {report.exit_status()}));
      return;
    }
    if (report.lines_passed_over > 0) {
      out_.line(
          format(messages::kPassedOverUtf8,
                 {report.lines_passed_over, sample_lines(report.passed_over), kShownPerKind}));
    }
    if (report.error != 0) out_.line(messages::kLaterLinesUtf8);
    if (report.pairs_in_effect() > 0) {
      out_.line(messages::kTableHeadUtf8);
      out_.line(platform::cp932_to_display(overview_header()));
      for (std::size_t i = 0; i < report.tables.pairs().size(); i += kOverviewPairsPerRow) {
        std::string row = overview_row(report.tables, i);
        // For a row of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole row is erased.
        row.erase(row.find_last_not_of(' ') + 1);  // as the window shows it
        out_.line(row);
      }
    }
    out_.line(format(messages::kPairCountUtf8, {report.pairs_in_effect()}));
    // Three outcomes: 0 for no finding, kFindingsStatus with the count, and any other status for a
    // definition that cannot be used.
    const int status = report.exit_status();
    if (status == 0) {
      out_.line(messages::kNoFindingUtf8);
    } else if (status == kFindingsStatus) {
      out_.line(format(messages::kFindingsUtf8, {report.finding_count(), status}));
    } else {
      out_.line(format(messages::kDefinitionUnusableUtf8, {status}));
    }
  }

 private:
  // Which file is read and why, before anything else; then what is told of the whole file,
  // which bears on every line.
  void begin(const Report& report) {
    // The notes are taken at the first call, so report.file_notes must be filled by then; a later
    // one is not shown.
    if (begun_) return;
    begun_ = true;
    out_.line(source_text(report));
    for (FileNote note : report.file_notes) {
      out_.line(format(messages::kWholeFileHeadUtf8, {message(report, note)}));
    }
  }

  Output& out_;
  bool begun_ = false;
};

}  // namespace

// The writer keeps a reference, so out must outlive it. end() does not flush: the caller must, or
// the last gathered text stays in out.
std::unique_ptr<ReportWriter> text_report(Output& out) { return std::make_unique<TextReport>(out); }

}  // namespace penmap::check
