#include "check/drawing_report.h"

#include "check/messages.h"
#include "conversion/line_converter.h"
#include "platform/cp932.h"
#include "platform/headless/json.h"

namespace penmap::check {
namespace {

using platform::cp932_to_display;
using platform::json::Object;

constexpr std::string_view kDrawing = "図面: $";
constexpr std::string_view kDirection[] = {"", "JW(色)->Ku(太)", "Ku(太)->JW(色)"};
constexpr std::string_view kDirectionSource[] = {
    "変換の向き: $ $（--direction で指定）",
    "変換の向き: $ $（Penmap.cfg の 2 行目）",
    "変換の向き: $ $（Penmap.cfg に向きがないので 1）",
};
constexpr std::string_view kUnusable =
    "Penmap はこの定義ファイルで止まるので、変換できません（終了コード $）: "
    "penmap-check で定義ファイルを確かめてください";
constexpr std::string_view kCounts = "行: $、レコード: $";
constexpr std::string_view kChanged[] = {"", "変換で太さが変わるレコード: $",
                                         "変換で色が変わるレコード: $"};
constexpr std::string_view kKeysHead[] = {"", "色ごとのレコード:", "太さごとのレコード:"};
constexpr std::string_view kKey[] = {"", "  色 $: $ レコード → 太さ $",
                                     "  太さ $: $ レコード → 色 $"};
constexpr std::string_view kKeyUnpaired[] = {"", "  色 $: $ レコード → 対応なし: そのまま",
                                             "  太さ $: $ レコード → 対応なし: そのまま"};
constexpr std::string_view kWrongCount =
    "欄の数がレコードの形と合わないので、そのまま写される行: $（$ 行目）";
constexpr std::string_view kNotANumber[] = {
    "", "色が数ではないので 0 と読まれるレコード: $（$ 行目）",
    "太さが数ではないので 0 と読まれるレコード: $（$ 行目）"};
constexpr std::string_view kStopField[] = {"", "$ 行目の色「$」: $", "$ 行目の太さ「$」: $"};
constexpr std::string_view kStopLine = "$ 行目: $";
constexpr std::string_view kStopNote =
    "    変換はここで止まり、図面（kuv_temp.pt）は変換の前のとおりに戻されます";
constexpr std::string_view kClean[] = {"", "どの色にも対応があります（終了コード 0）",
                                       "どの太さにも対応があります（終了コード 0）"};
constexpr std::string_view kUnpaired[] = {
    "", "対応のない色のレコードが $ 個あり、太さはそのままです（終了コード 3）",
    "対応のない太さのレコードが $ 個あり、色はそのままです（終了コード 3）"};
constexpr std::string_view kStops = "変換は $ 行目で止まります（終了コード $）";
constexpr std::string_view kFieldKeys[] = {"line", "colour", "width"};

// The first lines of the sample, and "…" when there are more.
std::string sample_lines(const LineSample& sample) {
  std::string out = line_list(sample.first);
  if (sample.count > sample.first.size()) out += " …";
  return out;
}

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
    return format(kStopField[s.field], {count(s.line), shown(s.text, 40), error_text(s.error)});
  }
  return format(kStopLine, {count(s.line), error_text(s.error)});
}

}  // namespace

void write_drawing_text(const DrawingReport& report, Output& out) {
  const int d = report.direction;
  out.line(format(kDrawing, {shown_name(report.drawing)}));
  out.line(source_text(report.definitions));
  out.line(format(kDirectionSource[static_cast<int>(report.direction_source)], {d, kDirection[d]}));
  const int status = report.exit_status();
  if (!report.definitions_usable()) {
    out.line(format(kUnusable, {status}));
    return;
  }
  if (report.open_error != 0) {
    out.line(open_error_text(report.drawing, report.open_error));
    return;
  }
  out.line(format(kCounts, {count(report.lines), count(report.records)}));
  out.line(format(kChanged[d], {count(report.changed)}));
  if (report.records > 0) out.line(kKeysHead[d]);
  for_each_key(report, [&](std::int16_t key, std::uint64_t records) {
    const std::int16_t counterpart = counterpart_of(report, key);
    out.line(counterpart < 0 ? format(kKeyUnpaired[d], {key, count(records)})
                             : format(kKey[d], {key, count(records), counterpart}));
  });
  if (report.wrong_count.count > 0) {
    out.line(
        format(kWrongCount, {count(report.wrong_count.count), sample_lines(report.wrong_count)}));
  }
  for (int field = 1; field <= 2; ++field) {
    const LineSample& sample = report.not_a_number[field];
    if (sample.count > 0) {
      out.line(format(kNotANumber[field], {count(sample.count), sample_lines(sample)}));
    }
  }
  if (report.stop.error != 0) {
    out.line(stop_message(report));
    out.line(kStopNote);
    out.line(format(kStops, {count(report.stop.line), status}));
  } else if (report.unpaired > 0) {
    out.line(format(kUnpaired[d], {count(report.unpaired)}));
  } else {
    out.line(kClean[d]);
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
    o.number("records", count(sample.count)).raw("lines", platform::json::array(lines));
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
