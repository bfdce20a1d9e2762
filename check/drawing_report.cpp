#include "check/drawing_report.h"

#include "check/messages.h"
#include "conversion/line_converter.h"
#include "messages/check_report.h"
#include "platform/cp932.h"
#include "util/json.h"

namespace penmap::check {
namespace {

using platform::cp932_to_display;
using util::json::Object;

constexpr std::string_view kFieldKeys[] = {"line", "colour", "width"};

long long count(std::uint64_t n) { return static_cast<long long>(n); }

// The counterpart of key in the table, -1 for none.
std::int16_t counterpart_of(const DrawingReport& report, std::int16_t key) {
  return NOSET(key, static_cast<std::int16_t>(report.direction), report.definitions.tables);
}

// Calls f(key, records) for each key that occurs, in ascending order.
template <typename F>
void for_each_key(const DrawingReport& report, F f) {
  for (std::size_t i = 0; i < report.key_records.size(); ++i) {
    if (report.key_records[i] == 0) continue;
    f(static_cast<std::int16_t>(static_cast<int>(i) - 32768), report.key_records[i]);
  }
}

std::string stop_message(const DrawingReport& report) {
  const DrawingReport::Stop& s = report.stop;
  if (s.field > 0) {
    return format(messages::kDrawingStopFieldUtf8[s.field - 1],
                  {count(s.line), shown(s.text, 40), error_text(s.error)});
  }
  return format(messages::kDrawingStopLineUtf8, {count(s.line), error_text(s.error)});
}

}  // namespace

void write_drawing_text(const DrawingReport& report, Output& out) {
  const int d = report.direction;
  out.line(format(messages::kDrawingHeadUtf8, {shown_name(report.drawing)}));
  out.line(source_text(report.definitions));
  out.line(format(messages::kDrawingDirectionSourceUtf8[static_cast<int>(report.direction_source)],
                  {d, messages::kDrawingDirectionUtf8[d - 1]}));
  const int status = report.exit_status();
  if (!report.definitions_usable()) {
    out.line(format(messages::kDrawingDefinitionUnusableUtf8, {status}));
    return;
  }
  if (report.open_error != 0) {
    out.line(open_error_text(report.drawing, report.open_error));
    return;
  }
  out.line(format(messages::kDrawingCountsUtf8, {count(report.lines), count(report.records)}));
  out.line(format(messages::kDrawingChangedUtf8[d - 1], {count(report.changed)}));
  if (report.records > 0) out.line(messages::kDrawingKeysHeadUtf8[d - 1]);
  for_each_key(report, [&](std::int16_t key, std::uint64_t records) {
    const std::int16_t counterpart = counterpart_of(report, key);
    out.line(counterpart < 0
                 ? format(messages::kDrawingKeyUnpairedUtf8[d - 1], {key, count(records)})
                 : format(messages::kDrawingKeyUtf8[d - 1], {key, count(records), counterpart}));
  });
  if (report.wrong_count.count > 0) {
    out.line(format(messages::kDrawingWrongCountUtf8,
                    {count(report.wrong_count.count), sample_lines(report.wrong_count)}));
  }
  for (int field = 1; field <= 2; ++field) {
    const LineSample& sample = report.not_a_number[field];
    if (sample.count > 0) {
      out.line(format(messages::kDrawingNotANumberUtf8[field - 1],
                      {count(sample.count), sample_lines(sample)}));
    }
  }
  if (report.stop.error != 0) {
    out.line(stop_message(report));
    out.line(messages::kDrawingStopNoteUtf8);
    out.line(format(messages::kDrawingStopsUtf8, {count(report.stop.line), status}));
  } else if (report.unpaired > 0) {
    out.line(format(messages::kDrawingUnpairedUtf8[d - 1], {count(report.unpaired)}));
  } else {
    out.line(messages::kDrawingCleanUtf8[d - 1]);
  }
}

void write_drawing_json(const DrawingReport& report, Output& out) {
  Object head;
  head.string("kind", "drawing").string("name", cp932_to_display(report.drawing));
  head.string("definition", cp932_to_display(report.definitions.file));
  head.string("source", key(report.definitions.source));
  head.number("direction", report.direction);
  constexpr std::string_view kSources[] = {"option", "settings", "default"};
  head.string("direction_source", kSources[static_cast<int>(report.direction_source)]);
  if (!report.definitions_usable()) head.number("definition_status", report.exit_status());
  if (report.open_error != 0) head.number("error", report.open_error);
  out.line(head.str());
  const std::string_view key_name = report.direction == 1 ? "colour" : "width";
  const std::string_view counterpart_name = report.direction == 1 ? "width" : "colour";
  for_each_key(report, [&](std::int16_t key, std::uint64_t records) {
    Object o;
    o.string("kind", "key").number(key_name, key).number("records", count(records));
    const std::int16_t counterpart = counterpart_of(report, key);
    if (counterpart < 0) {
      o.raw(counterpart_name, "null");
    } else {
      o.number(counterpart_name, counterpart);
    }
    out.line(o.str());
  });
  const auto sample_json = [&](std::string_view kind, const LineSample& sample, int field) {
    if (sample.count == 0) return;
    Object o;
    o.string("kind", kind);
    if (field > 0) o.string("field", kFieldKeys[field]);
    std::vector<std::string> lines;
    for (std::uint64_t n : sample.first) lines.push_back(std::to_string(n));
    o.number("records", count(sample.count)).raw("lines", util::json::array(lines));
    out.line(o.str());
  };
  sample_json("wrong_field_count", report.wrong_count, 0);
  sample_json("not_a_number", report.not_a_number[1], 1);
  sample_json("not_a_number", report.not_a_number[2], 2);
  if (report.stop.error != 0) {
    Object o;
    o.string("kind", "stop").number("line", count(report.stop.line));
    o.number("error", report.stop.error);
    if (report.stop.field > 0) {
      o.string("field", kFieldKeys[report.stop.field]);
      o.string("text", cp932_to_display(report.stop.text));
    }
    o.string("message", stop_message(report));
    out.line(o.str());
  }
  out.line(Object()
               .string("kind", "summary")
               .number("lines", count(report.lines))
               .number("records", count(report.records))
               .number("changed", count(report.changed))
               .number("unpaired", count(report.unpaired))
               .number("status", report.exit_status())
               .str());
}

}  // namespace penmap::check
