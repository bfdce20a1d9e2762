/*
 * Runs asked_text over a table of argument lists and compares each result, nullopt included, with
 * the expected text.
 */
#include "app/start_options.h"

#include <gtest/gtest.h>

#include "messages/version.h"

namespace penmap {
namespace {

TEST(StartOptions, OnlyAFirstArgumentAsks) {
  constexpr std::string_view kHelp[] = {"usage:", "  prog"};
  const std::string version = "prog " + std::string(messages::kVersion) + "\n";
  // Matching is on the whole first argument: --versions and - give nullopt, --help in second place
  // is not seen, and "more" after -h changes nothing.
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> text;
  } cases[] = {
      {{"prog"}, std::nullopt},
      {{"prog", "--version"}, version},
      {{"prog", "--help"}, "usage:\n  prog\n"},
      {{"prog", "-h", "more"}, "usage:\n  prog\n"},
      {{"prog", "scenario.txt", "--help"}, std::nullopt},
      {{"prog", "--versions"}, std::nullopt},
      {{"prog", "-"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the failing row; the first row has no args[1] to show.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    EXPECT_EQ(asked_text(static_cast<int>(c.args.size()), c.args.data(), "prog", kHelp), c.text);
  }
}

}  // namespace
}  // namespace penmap
