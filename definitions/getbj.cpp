#include "definitions/getbj.h"

#include "errors/error_meaning.h"
#include "messages/definitions.h"
#include "messages/fallback.h"

namespace penmap {
namespace {

constexpr const char* kModule = "GETBJ";
// The tool did not do its job when it ends for want of a pair.
constexpr int kNoPairExitStatus = 1;

// Tells the user that file could not be opened (error number) and the default file's pairs
// are used instead.
void show_fallback(platform::Runtime& rt, std::string_view file, int number) {
  std::string text(messages::kUnreadableHead);
  text += file;
  text += messages::kUnreadableReason;
  text += error_meaning(number);
  text += messages::kUnreadableDefault;
  text += kDefaultDefFile;
  text += messages::kUnreadableTail;
  rt.message_box(messages::kUnreadableCaption, text);
}

}  // namespace

std::string_view GETBJ(const std::string& DEF_FILE, PairTables& tables, text::TextFiles& files,
                       platform::Runtime& rt, Unreadable on_unreadable) {
  text::FieldArray fields;
  platform::ErrorContext& context = rt.error_context();
  rt.step(kModule, 2);
  context.working_on(platform::FileRole::kDefinition, DEF_FILE);
  std::string_view loaded = DEF_FILE;
  int open_error = 0;
  try {
    files.open(DEF_FILE, text::Mode::kInput, 1);
  } catch (const Error& e) {
    // The default itself is not retried: its failure is the error.
    if (on_unreadable == Unreadable::kRaise || DEF_FILE == kDefaultDefFile) throw;
    open_error = e.number();
  }
  if (open_error != 0) {
    // Shown before the default is read, so that the user learns it even when the default
    // then ends the program.
    show_fallback(rt, DEF_FILE, open_error);
    loaded = kDefaultDefFile;
    context.working_on(platform::FileRole::kDefinition, loaded);
    files.open(loaded, text::Mode::kInput, 1);
  }
  rt.step(kModule, 3);
  tables.PAIR_COUNT = 0;
  std::string line;
  while (!files.at_end(1)) {
    rt.step(kModule, 4);
    ++context.line;  // the line an error of its reading or its numbers stops on
    files.read_line(1, line);
    const std::string_view text = context.line == 1 ? without_byte_order_mark(line) : line;
    const LineReading reading = pair_of_line(text, fields);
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
  return loaded;
}

}  // namespace penmap
