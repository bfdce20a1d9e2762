/*
 * Writes the drawing report as text, and supplies the wording of stops and the counterpart lookup
 * that the JSON writer uses as well. write_drawing_text goes from the head and the stops to the
 * counts and one closing verdict, and returns early when there are no counts worth telling. A
 * change to stop_message or stop_help_lines therefore shows in both formats. The report is only
 * read here, so its counts and samples must be complete before either writer is called.
 */
#include "check/drawing_report.h"

#include <algorithm>

#include "check/messages.h"
#include "conversion/line_converter.h"
#include "errors/error.h"
#include "messages/check_report.h"
#include "platform/cp932.h"

namespace penmap::check {
namespace {

constexpr std::string_view kHelpIndent = "    ";

long long count(std::uint64_t n) { return static_cast<long long>(n); }

}  // namespace

std::optional<std::int16_t> counterpart_of(const DrawingReport& report, std::int16_t key) {
  return counterpart_of(key, report.direction, report.definitions.tables);
}

std::string stop_message(const DrawingReport&, const Stop& s) {
  const std::string file = shown_name(s.file);
  // The most exact wording wins. A stop with a field has a line as well, so the field must be
  // tested first; a stop with neither is told of the file alone. Fields count from 1, so the
  // colour takes entry 0 of the messages.
  if (s.field > 0) {
    return format(messages::kDrawingStopFieldUtf8[s.field - 1],
                  {file, count(s.line), shown(s.text, 40), error_text(s.error)});
  }
  if (s.line > 0) {
    return format(messages::kDrawingStopAtLineUtf8, {file, count(s.line), error_text(s.error)});
  }
  return format(messages::kDrawingStopFileUtf8, {file, error_text(s.error)});
}

std::vector<std::string> stop_help_lines(const DrawingReport& report, const Stop& stop) {
  const std::string help = platform::cp932_to_display(stop_help(report, stop));
  std::vector<std::string> lines;
  // The text after the last line break is kept as a line, even if empty: "a\r\nb" gives "a" and
  // "b", and "a\r\n" gives "a" and "". The result thus has at least one element, also for an empty
  // help text.
  for (std::size_t at = 0;;) {
    const std::size_t end = help.find("\r\n", at);
    lines.push_back(help.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

// Every reason the run would stop, each with the Help's explanation.
void write_stops(const DrawingReport& report, Output& out) {
  // The later stops are told inside this branch because the tally files a line there only after a
  // first stop is in the report.
  if (!report.stops.empty()) {
    out.line(format(messages::kDrawingStopsHeadUtf8, {static_cast<int>(report.stops.size())}));
    for (std::size_t i = 0; i < report.stops.size(); ++i) {
      const Stop& s = report.stops[i];
      out.line(format(messages::kDrawingStopReasonUtf8,
                      {static_cast<int>(i + 1), stop_message(report, s)}));
      for (const std::string& line : stop_help_lines(report, s)) {
        out.text() += kHelpIndent;
        out.line(line);
      }
    }
    if (report.later_stops.count > 0) {
      out.line(format(messages::kDrawingLaterStopsUtf8,
                      {count(report.later_stops.count), sample_lines(report.later_stops)}));
    }
  }
}

void write_drawing_text(const DrawingReport& report, Output& out) {
  // The message is picked by the enumerator's value, so a source added before kNotTaken must get
  // its message too.
  static_assert(std::size(messages::kDrawingDirectionSourceUtf8) ==
                static_cast<std::size_t>(DirectionSource::kNotTaken) + 1);
  // Directions are numbered from 1, hence d - 1 wherever a message depends on the direction.
  const int d = direction_number(report.direction);
  out.line(format(messages::kDrawingHeadUtf8, {shown_name(report.drawing)}));
  out.line(source_text(report.definitions));
  out.line(format(messages::kDrawingDirectionSourceUtf8[static_cast<int>(report.direction_source)],
                  {d, messages::kDrawingDirectionUtf8[d - 1]}));
  const int status = report.exit_status();
  // Every reason the run would stop comes first: none of the counts below holds before
  // they are mended.
  write_stops(report, out);
  if (!report.definitions_usable()) {
    // A start that stops reads no definition file: it is the stop to mend.
    out.line(report.definitions.start_step != 0
                 ? format(messages::kDrawingStopsUtf8, {status})
                 : format(messages::kDrawingDefinitionUnusableUtf8, {status}));
    return;
  }
  // The drawing could not be opened, so there are no lines to count and the status closes the
  // report.
  if (report.open_error != 0) {
    out.line(format(messages::kDrawingStopsUtf8, {status}));
    return;
  }
  // A one-line drawing is told as such and closes with the status; the counts are left out.
  if (report.one_line) {
    out.line(messages::kDrawingOneLineUtf8);
    out.line(format(messages::kDrawingStopsUtf8, {status}));
    return;
  }
  // When reading was cut short, report.lines includes the line that could not be read. With 121
  // there, the message gets 120 as the lines before it and 121 as the line itself.
  out.line(report.all_lines
               ? format(messages::kDrawingCountsUtf8, {count(report.lines), count(report.records)})
               : format(messages::kDrawingCountsCutUtf8,
                        {count(report.lines - 1), count(report.lines), count(report.records)}));
  // The counts still follow for a drawing that was not converted, so this line must come before
  // them: they then tell what a conversion would do, not what was done.
  if (!report.drawing_converted()) out.line(messages::kDrawingNotConvertedUtf8);
  out.line(format(messages::kDrawingChangedUtf8[d - 1], {count(report.changed)}));
  if (report.records > 0) out.line(messages::kDrawingKeysHeadUtf8[d - 1]);
  for_each_key(report, [&](std::int16_t key, std::uint64_t records) {
    const std::optional<std::int16_t> counterpart = counterpart_of(report, key);
    out.line(!counterpart
                 ? format(messages::kDrawingKeyUnpairedUtf8[d - 1], {key, count(records)})
                 : format(messages::kDrawingKeyUtf8[d - 1], {key, count(records), *counterpart}));
  });
  if (report.lf_joined.count > 0) {
    out.line(format(messages::kDrawingLineFeedJoinsUtf8,
                    {count(report.lf_joined.count), sample_lines(report.lf_joined)}));
  }
  if (report.wrong_count.count > 0) {
    out.line(format(messages::kDrawingWrongCountUtf8,
                    {count(report.wrong_count.count), sample_lines(report.wrong_count)}));
  }
  for (int field = 1; field <= 2; ++field) {
    // Pointers keep the samples from being copied into the pairs. The order is by field: colour
    // not a number, colour rounded, then the same for the width.
    for (const auto& [sample, text] :
         {std::pair{&report.not_a_number[field], messages::kDrawingNotANumberUtf8[field - 1]},
          std::pair{&report.rounded[field], messages::kDrawingRoundedUtf8[field - 1]}}) {
      if (sample->count > 0) out.line(format(text, {count(sample->count), sample_lines(*sample)}));
    }
  }
  if (report.records > 0)
    out.line(format(messages::kDrawingRewrittenUtf8, {count(report.rewritten)}));
  // Exactly one verdict ends the report, the gravest first. A drawing with unpaired records and
  // wrong field counts closes with the unpaired line alone, since the other findings have their
  // own lines above. Moving has_findings up could hide the unpaired verdict.
  if (!report.stops.empty()) {
    out.line(format(messages::kDrawingStopsUtf8, {status}));
  } else if (report.unpaired > 0) {
    out.line(format(messages::kDrawingUnpairedUtf8[d - 1], {count(report.unpaired)}));
  } else if (report.has_findings()) {
    out.line(messages::kDrawingFindingsUtf8);
  } else {
    out.line(messages::kDrawingCleanUtf8[d - 1]);
  }
}

}  // namespace penmap::check
