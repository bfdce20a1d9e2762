// The drawing report as JSON lines: one object a line, in the order of the text report.
#include "check/drawing_report.h"
#include "check/messages.h"
#include "util/json.h"

namespace penmap::check {
namespace {

using util::json::Object;

// Indexed by field number, with 1 for the colour and 2 for the width. Number 0 stands for no
// field, and both users test for a number above 0 before they look here.
constexpr std::string_view kFieldKeys[] = {"line", "colour", "width"};

long long count(std::uint64_t n) { return static_cast<long long>(n); }

// Lists the line numbers kept in the sample, which can be fewer than the lines it counts. The
// writers of samples therefore give the full count beside the list.
std::string lines_json(const LineSample& sample) {
  std::vector<std::string> lines;
  for (std::uint64_t n : sample.first) lines.push_back(std::to_string(n));
  return util::json::array(lines);
}

void stop_json(const DrawingReport& report, const Stop& s, Output& out) {
  Object o;
  o.string("kind", "stop").number("error", s.error).string("module", s.module);
  o.number("step", s.step);
  o.string("file", shown(s.file));
  if (s.line > 0) o.number("line", count(s.line));
  if (s.field > 0) {
    o.string("field", kFieldKeys[s.field]);
    o.string("text", shown(s.text));
  }
  o.string("message", stop_message(report, s));
  // One string carries the whole explanation: the lines "a" and "b" become "a\nb".
  std::string help;
  for (const std::string& line : stop_help_lines(report, s))
    help += (help.empty() ? "" : "\n") + line;
  o.string("help", help);
  out.line(o.str());
}

}  // namespace

void write_drawing_json(const DrawingReport& report, Output& out) {
  Object head;
  head.string("kind", "drawing").number("version", kJsonVersion);
  head.string("name", shown(report.drawing));
  // A start that stops reads no definition file.
  const bool read = report.definitions.source != Source::kNone;
  head.string("definition", read ? shown(report.definitions.file) : std::string());
  head.string("source", key(report.definitions.source));
  head.number("direction", direction_number(report.direction));
  constexpr std::string_view kSources[] = {"option", "settings", "default", "unreadable", "none"};
  // The words are picked by the enumerator's value, so they must stand in the enum's order. A
  // source added before kNotTaken fails to compile here until it has a word.
  static_assert(std::size(kSources) == static_cast<std::size_t>(DirectionSource::kNotTaken) + 1);
  head.string("direction_source", kSources[static_cast<int>(report.direction_source)]);
  if (!report.definitions_usable()) head.number("definition_status", report.exit_status());
  if (report.open_error != 0) head.number("error", report.open_error);
  out.line(head.str());
  // Nothing returns early from here on, unlike in the text report: even a drawing that was never
  // read gets its summary as the last object.
  for (const Stop& s : report.stops) stop_json(report, s, out);
  // The key and its counterpart by role, and by what they are in this direction.
  const bool by_colour = report.direction == Direction::kColourToWidth;
  const std::string_view key_name = by_colour ? "colour" : "width";
  const std::string_view counterpart_name = by_colour ? "width" : "colour";
  for_each_key(report, [&](std::int16_t key, std::uint64_t records) {
    Object o;
    o.string("kind", "key").number("key", key);
    const std::optional<std::int16_t> counterpart = counterpart_of(report, key);
    // Both forms go out through raw, so a missing counterpart is a JSON null and a found one a
    // bare number. In the direction from colour to width, key 7 with counterpart 3 gives key 7,
    // counterpart 3, colour 7 and width 3.
    const std::string value = counterpart ? std::to_string(*counterpart) : "null";
    o.raw("counterpart", value).number("records", count(records));
    o.number(key_name, key).raw(counterpart_name, value);
    out.line(o.str());
  });
  // Writes nothing for an empty sample, so a kind that does not appear means zero lines of it.
  const auto sample_json = [&](std::string_view kind, const LineSample& sample, int field) {
    if (sample.count == 0) return;
    Object o;
    o.string("kind", kind);
    if (field > 0) o.string("field", kFieldKeys[field]);
    o.number("records", count(sample.count)).raw("lines", lines_json(sample));
    out.line(o.str());
  };
  sample_json("later_stops", report.later_stops, 0);
  sample_json("wrong_field_count", report.wrong_count, 0);
  sample_json("line_feed_joins", report.lf_joined, 0);
  sample_json("not_a_number", report.not_a_number[1], 1);
  sample_json("not_a_number", report.not_a_number[2], 2);
  sample_json("rounded", report.rounded[1], 1);
  sample_json("rounded", report.rounded[2], 2);
  const bool converted = report.drawing_converted();
  Object summary;
  summary.string("kind", "summary").number("lines", count(report.lines));
  summary.raw("all_lines", report.all_lines ? "true" : "false");
  summary.number("records", count(report.records));
  summary.raw("converted", converted ? "true" : "false");
  // These two tell what happened to the drawing, hence 0 when it was not converted. The counts it
  // would have had go under once_mended, so the two cases cannot be mixed up.
  summary.number("changed", count(converted ? report.changed : 0));
  summary.number("rewritten", count(converted ? report.rewritten : 0));
  // Tested first: a one-line drawing gets this flag in place of once_mended, even when it was not
  // converted.
  if (report.one_line) {
    summary.raw("one_line", "true");
  } else if (!converted) {
    summary.raw("once_mended", Object()
                                   .number("changed", count(report.changed))
                                   .number("rewritten", count(report.rewritten))
                                   .str());
  }
  summary.number("unpaired", count(report.unpaired)).number("status", report.exit_status());
  out.line(summary.str());
}

}  // namespace penmap::check
