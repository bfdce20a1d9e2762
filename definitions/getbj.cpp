#include "definitions/getbj.h"

#include "messages/definitions.h"

namespace penmap {
namespace {

constexpr const char* kModule = "GETBJ";
// The tool did not do its job when it ends for want of a pair.
constexpr int kNoPairExitStatus = 1;

}  // namespace

void GETBJ(std::string& DEF_FILE, PairTables& tables, text::TextFiles& files,
           platform::Runtime& rt) {
  text::FieldArray fields;
  platform::ErrorContext& context = rt.error_context();
  rt.step(kModule, 2);
  context.working_on(platform::FileRole::kDefinition, DEF_FILE);
  try {
    files.open(DEF_FILE, text::Mode::kInput, 1);
  } catch (const Error&) {
    // Any definition file that cannot be opened falls back to the default one, silently.
    // The default itself is not retried: its failure is the error.
    DEF_FILE = kDefaultDefFile;
    context.working_on(platform::FileRole::kDefinition, DEF_FILE);
    files.open(DEF_FILE, text::Mode::kInput, 1);
  }
  rt.step(kModule, 3);
  tables.PAIR_COUNT = 0;
  std::string line;
  while (!files.at_end(1)) {
    rt.step(kModule, 4);
    ++context.line;  // the line an error of its reading or its numbers stops on
    files.read_line(1, line);
    const LineReading reading = pair_of_line(line, fields);
    if (reading.kind == LineKind::kError) throw Error(reading.error);
    if (reading.kind == LineKind::kPair) store_pair(tables, reading.colour, reading.width);
  }
  rt.step(kModule, 5);
  files.close(1);
  context.no_file();
  if (tables.PAIR_COUNT == 0) {
    rt.step(kModule, 6);
    rt.message_box(messages::kNoPairCaption, messages::kNoPairText);
    rt.end_program(kNoPairExitStatus);
  }
}

}  // namespace penmap
