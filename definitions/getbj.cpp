#include "definitions/getbj.h"

#include "text/strings.h"

namespace penmap {
namespace {

constexpr const char* kModule = "GETBJ";
constexpr std::string_view kNoPairCaption =
    "\x90\xdd\x92\xe8\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x95\xcf\x82\xc8\x82\xcc\x82\xe6(-_-)";  // 設定ファイルが変なのよ(-_-)
constexpr std::string_view kNoPairText =
    "\x83G\x83" "f\x83" "B\x83^\x81[\x82\xc5\x95\xd2\x8fW\x82\xb5\x82\xc4\x82\xcb(^_^)";  // エディターで編集してね(^_^)

// The tool did not do its job when it ends for want of a pair.
constexpr int kNoPairExitStatus = 1;

}  // namespace

std::optional<std::pair<std::int16_t, std::int16_t>> pair_of_line(std::string_view line,
                                                                  text::FieldArray& fields) {
  const int bang = text::search(1, line, "!");
  if (bang > 0) line = text::left(line, bang - 1);
  if (line.size() <= 2) return std::nullopt;
  std::int16_t count = 0;
  text::DAT_GET(line, fields, count);
  if (count != 2) return std::nullopt;
  const std::int16_t colour = text::to_integer(text::numeric_value(fields[1]));
  const std::int16_t width = text::to_integer(text::numeric_value(fields[2]));
  return std::make_pair(colour, width);
}

void GETBJ(std::string& DEF_FILE, PairTables& tables, text::TextFiles& files,
           platform::Runtime& rt) {
  text::FieldArray fields;
  rt.step(kModule, 2);
  try {
    files.open(DEF_FILE, text::Mode::kInput, 1);
  } catch (const Error&) {
    // Any definition file that cannot be opened falls back to the default one, silently.
    // The default itself is not retried: its failure is the error.
    DEF_FILE = kDefaultDefFile;
    files.open(DEF_FILE, text::Mode::kInput, 1);
  }
  rt.step(kModule, 3);
  tables.PAIR_COUNT = 0;
  std::string line;
  while (!files.at_end(1)) {
    rt.step(kModule, 4);
    files.read_line(1, line);
    if (const auto pair = pair_of_line(line, fields)) {
      // Past the limit, every further pair overwrites the last row.
      if (tables.PAIR_COUNT < kMaxPairs) ++tables.PAIR_COUNT;
      tables.PAIR_TABLE[tables.PAIR_COUNT][1] = pair->first;
      tables.PAIR_TABLE[tables.PAIR_COUNT][2] = pair->second;
    }
  }
  rt.step(kModule, 5);
  files.close(1);
  if (tables.PAIR_COUNT == 0) {
    rt.step(kModule, 6);
    rt.message_box(kNoPairCaption, kNoPairText);
    rt.end_program(kNoPairExitStatus);
  }
}

}  // namespace penmap
