#include "app/load_table.h"

#include <optional>

#include "errors/error.h"
#include "errors/error_meaning.h"
#include "errors/steps.h"
#include "messages/definitions.h"
#include "messages/fallback.h"

namespace penmap {
namespace {

constexpr const char* kModule = steps::load_table::kModule;
// The tool did not do its job when it ends for want of a pair.
constexpr int kNoPairExitStatus = 1;

// The loader's steps, told to the run-time's error report as GETBJ's.
class ReportedSteps final : public LoadSteps {
 public:
  explicit ReportedSteps(platform::Runtime& rt) : rt_(rt) {}
  void step(LoadStep step) override { rt_.step(kModule, static_cast<int>(step)); }

 private:
  platform::Runtime& rt_;
};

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

std::string_view load_table(const std::string& definition_file, PairTables& tables,
                            text::TextFiles& files, platform::Runtime& rt,
                            Unreadable on_unreadable) {
  ReportedSteps steps(rt);
  steps.step(LoadStep::kOpen);
  std::string_view loaded = definition_file;
  std::optional<text::Reader> in;
  try {
    in.emplace(open_definition_file(definition_file, files));
  } catch (const Error& e) {
    const std::optional<std::string_view> fallback =
        run::fallback_of(definition_file, on_unreadable);
    if (!fallback) throw;
    // Shown before the default is read, so that the user learns it even when the default
    // then ends the program.
    show_fallback(rt, definition_file, e.number());
    loaded = *fallback;
  }
  // In the same step: the fallback is part of the open.
  if (!in) in.emplace(open_definition_file(loaded, files));
  read_pairs(tables, *in, steps);
  if (tables.row_count == 0) {
    steps.step(LoadStep::kNoPair);
    rt.message_box(messages::kNoPairCaption, messages::kNoPairText);
    rt.end_program(kNoPairExitStatus);
  }
  return loaded;
}

}  // namespace penmap
