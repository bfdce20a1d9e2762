#include "definitions/getbj.h"

#include "text/strings.h"

namespace penmap {
namespace {

constexpr const char* kModule = "GETBJ";
// The tool did not do its job when it ends for want of a pair.
constexpr int kNoPairExitStatus = 1;

}  // namespace

LineReading pair_of_line(std::string_view line, text::FieldArray& fields) {
  LineReading r;
  try {
    const int bang = text::search(1, line, "!");
    r.kept = bang > 0 ? text::left(line, bang - 1) : line;
    if (r.kept.size() <= 2) return r;
    text::DAT_GET(r.kept, fields, r.field_count);
    switch (r.field_count) {
      case 0:
        r.kind = LineKind::kNoField;
        return r;
      case 1:
        r.kind = LineKind::kOneField;
        return r;
      case 2:
        break;
      default:
        r.kind = LineKind::kManyFields;
        return r;
    }
    r.error_field = 1;
    r.colour = text::to_integer(text::numeric_value(fields[1]));
    r.error_field = 2;
    r.width = text::to_integer(text::numeric_value(fields[2]));
    r.error_field = 0;
    r.kind = LineKind::kPair;
  } catch (const Error& e) {
    r.kind = LineKind::kError;
    r.error = e.number();
  }
  return r;
}

int store_pair(PairTables& tables, std::int16_t colour, std::int16_t width) {
  if (tables.PAIR_COUNT < kMaxPairs) ++tables.PAIR_COUNT;
  auto& row = tables.PAIR_TABLE[static_cast<std::size_t>(tables.PAIR_COUNT)];
  row[1] = colour;
  row[2] = width;
  return tables.PAIR_COUNT;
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
    const LineReading reading = pair_of_line(line, fields);
    if (reading.kind == LineKind::kError) throw Error(reading.error);
    if (reading.kind == LineKind::kPair) store_pair(tables, reading.colour, reading.width);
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
