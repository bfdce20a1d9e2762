// penmap-check: how Penmap reads a definition file, line by line, or what a conversion would
// do with a drawing and the table in effect; or the exchange files' line ends mended, the one
// case in which it writes a file. See messages::kCheckHelp.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/drawing.h"
#include "check/drawing_report.h"
#include "check/mend.h"
#include "check/messages.h"
#include "check/output.h"
#include "check/report.h"
#include "conversion/direction.h"
#include "errors/error.h"
#include "messages/check_report.h"
#include "messages/help.h"
#include "messages/version.h"
#include "platform/console.h"
#include "platform/file_service.h"
#include "platform/system.h"

namespace {

using namespace penmap;

struct Options {
  bool json = false;
  bool drawing = false;
  bool mend = false;
  std::optional<Direction> direction;
  bool file_given = false;
  // Also nullopt when no name was given, so file_given must be read first to tell the two cases
  // apart.
  std::optional<std::string> file;  // code page 932; nullopt: a name code page 932 cannot hold
};

// Tells a wrong command line on standard error: what is wrong, with the argument, and where
// the usage is told. Returns the status it ends with.
int usage_error(std::string_view pattern, const std::optional<std::string>& arg = std::string()) {
  const std::string shown =
      arg ? check::shown_name(*arg) : std::string(messages::kUsageNameUnfitUtf8);
  std::string text = check::format(pattern, {shown});
  text += '\n';
  text += messages::kUsageSeeUtf8;
  text += '\n';
  platform::write_error_text(text);
  return check::kUsageStatus;
}

int help() {
  std::string text;
  for (std::string_view line : messages::kCheckHelpUtf8) {
    text += line;
    text += '\n';
  }
  return platform::write_console_text(text) ? 0 : check::kOutputStatus;
}

int version() {
  const std::string text = "penmap-check " + std::string(messages::kVersion) + "\n";
  return platform::write_console_text(text) ? 0 : check::kOutputStatus;
}

bool is_direction(const std::optional<std::string>& arg) { return arg == "1" || arg == "2"; }

// The options, or the exit status of a wrong command line (or of --help, --version).
std::optional<int> parse(const std::vector<std::optional<std::string>>& args, Options& o) {
  bool options_end = false;
  bool direction_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::string>& arg = args[i];
    const bool option = !options_end && arg && arg->size() > 1 && arg->starts_with("-");
    if (option && *arg == "--") {
      options_end = true;
    } else if (option && (*arg == "--help" || *arg == "-h")) {
      return help();
    } else if (option && *arg == "--version") {
      return version();
    } else if (option && *arg == "--json") {
      o.json = true;
    } else if (option && *arg == "--drawing") {
      o.drawing = true;
    } else if (option && *arg == messages::kMendOption) {
      o.mend = true;
    } else if (option && *arg == "--direction") {
      if (i + 1 == args.size()) return usage_error(messages::kUsageDirectionMissingUtf8);
      if (!is_direction(args[i + 1])) {
        return usage_error(messages::kUsageDirectionValueUtf8, args[i + 1]);
      }
      o.direction = direction_from_number((*args[++i])[0] - '0');
      direction_given = true;
    } else if (option) {
      return usage_error(messages::kUsageUnknownOptionUtf8, arg);
    } else if (o.file_given) {
      return usage_error(messages::kUsageSecondFileUtf8, arg);
    } else {
      o.file_given = true;
      o.file = arg;
    }
  }
  if (direction_given && !o.drawing) return usage_error(messages::kUsageDirectionAloneUtf8);
  if (o.mend && (o.drawing || o.json || o.file_given)) {
    return usage_error(
        messages::kUsageMendAloneUtf8,
        o.file_given ? o.file : std::optional<std::string>(o.json ? "--json" : "--drawing"));
  }
  return std::nullopt;
}

int check_run(const Options& o, check::Output& out) {
  const auto fs = platform::make_system_file_service();
  // A name code page 932 cannot hold is one the tool cannot be given: "?" makes it the
  // tool's error 55.
  const std::string file = o.file_given ? o.file.value_or(std::string(1, '?')) : std::string();
  if (o.mend) return check::mend_line_ends(*fs, out);
  if (o.drawing) {
    const check::DrawingReport report =
        check::check_drawing(*fs, o.file_given ? std::string_view(file) : kDrawingFile, o.direction,
                             platform::this_system());
    if (o.json) {
      check::write_drawing_json(report, out);
    } else {
      check::write_drawing_text(report, out);
    }
    out.flush();
    return report.exit_status();
  }
  const std::unique_ptr<check::ReportWriter> writer =
      o.json ? check::json_report(out) : check::text_report(out);
  const check::Report report =
      o.file_given ? check::check_file(*fs, file, check::Source::kArgument, writer->sink())
                   : check::check_current(*fs, writer->sink());
  writer->end(report);
  out.flush();
  return report.exit_status();
}

}  // namespace

int main(int argc, char** argv) {
  platform::use_binary_standard_streams();
  platform::keep_running_when_output_closes();
  Options options;
  if (const std::optional<int> status = parse(platform::program_arguments(argc, argv), options)) {
    return *status;
  }
  // The text is for a person, in the console's code page where it is redirected on
  // Windows; JSON is always UTF-8.
  check::Output out(options.json ? platform::write_console : platform::write_console_text);
  try {
    return check_run(options, out);
  } catch (const check::OutputError&) {
    platform::write_error_text(std::string(messages::kOutputFailedUtf8) + "\n");
    return check::kOutputStatus;
  } catch (const Error& e) {
    std::fprintf(stderr, "penmap-check: %s\n", e.what());
    return e.number();
  }
}
