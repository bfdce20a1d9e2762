// penmap-check: how Penmap reads a definition file, line by line, or what a conversion would
// do with a drawing and the table in effect. Writes no file. See kHelp.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/drawing.h"
#include "check/drawing_report.h"
#include "check/output.h"
#include "check/report.h"
#include "errors/error.h"
#include "platform/console.h"
#include "platform/file_service.h"

namespace {

using namespace penmap;

// Goes to stderr for a wrong command line and to stdout ahead of kHelp for --help. fputs gets only
// data() and reads on to the terminating NUL, so this view and kHelp must each span a whole string
// literal; a shortened view would still print the rest.
constexpr std::string_view kUsage =
    "usage: penmap-check [--json] [FILE]\n"
    "       penmap-check --drawing [--direction 1|2] [--json] [DRAWING]\n";

constexpr std::string_view kHelp =
    "\n"
    "Tells how Penmap reads a definition file: for each line, the pair it gives or why it\n"
    "gives none, and what is probably not what its writer meant; then the table in effect.\n"
    "Without FILE, the definition file Penmap would load in the current folder (the one\n"
    "Penmap.cfg names, else the default file as Penmap writes it at its start).\n"
    "\n"
    "  --json             one JSON object a line, in UTF-8, instead of the text\n"
    "  --drawing          hold the drawing DRAWING (default kuv_temp.pt) against the table\n"
    "                     in effect: the records of each colour (or width) and their\n"
    "                     counterpart, and where a conversion would stop\n"
    "  --direction 1|2    with --drawing: 1 JW(colour)->Ku(width), 2 Ku(width)->JW(colour);\n"
    "                     default: line 2 of Penmap.cfg, as the form takes it\n"
    "  --help             this text\n"
    "  --                 the end of the options: the next argument is a file name\n"
    "\n"
    "Exit status:\n"
    "  0   nothing to tell (every record's key has a pair)\n"
    "  1   the definition file holds no pair: Penmap shows its message and ends\n"
    "  2   a wrong command line\n"
    "  3   findings (records whose key has no pair)\n"
    "  4   the report could not be written to standard output\n"
    "  N   the error number Penmap stops with (6, 9, 15) or a file cannot be read (55, 63,\n"
    "      75, ...)\n";

// The defaults stand for a command line without arguments: a text report on the definition file in
// effect. An empty direction means that none was given, and the choice is left to check_drawing.
struct Options {
  bool json = false;
  bool drawing = false;
  std::optional<int> direction;
  bool file_given = false;
  // Also nullopt when no name was given, so file_given must be read first to tell the two cases
  // apart.
  std::optional<std::string> file;  // code page 932; nullopt: a name code page 932 cannot hold
};

// The options, or the exit status of a wrong command line (or of --help).
std::optional<int> parse(const std::vector<std::optional<std::string>>& args, Options& o) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::string>& arg = args[i];
    // A lone "-", an empty argument and a name that code page 932 cannot hold are not options and
    // are taken as the file name. After "--", so is an argument such as "--json".
    const bool option = !options_end && arg && arg->size() > 1 && arg->starts_with("-");
    if (option && *arg == "--") {
      options_end = true;
    } else if (option && *arg == "--help") {
      // Acts as soon as it is met: "--help --bogus" prints the help, while "--bogus --help" is a
      // wrong command line.
      std::fputs(kUsage.data(), stdout);
      std::fputs(kHelp.data(), stdout);
      // The text may still sit in stdio's buffer, so only the flush shows whether it could be
      // written.
      return std::fflush(stdout) == 0 ? 0 : check::kOutputStatus;
    } else if (option && *arg == "--json") {
      o.json = true;
    } else if (option && *arg == "--drawing") {
      o.drawing = true;
    } else if (option && *arg == "--direction" && i + 1 < args.size() &&
               (args[i + 1] == "1" || args[i + 1] == "2")) {
      // The ++i consumes the value, which the loop would otherwise take as the file name:
      // "--direction 2" stores '2' - '0' = 2. A missing value or one such as "3" fails the
      // condition above and ends in the usage branch. When the option is repeated, the last value
      // holds.
      o.direction = (*args[++i])[0] - '0';
    } else if (option || o.file_given) {
      // Reached by an unknown option, a --direction without 1 or 2, and a second file name.
      std::fputs(kUsage.data(), stderr);
      return check::kUsageStatus;
    } else {
      o.file_given = true;
      o.file = arg;
    }
  }
  // Tested after the loop so that --direction may stand before --drawing.
  if (o.direction && !o.drawing) {
    std::fputs(kUsage.data(), stderr);
    return check::kUsageStatus;
  }
  return std::nullopt;
}

int run(const Options& o, check::Output& out) {
  const auto fs = platform::make_system_file_service();
  // A name code page 932 cannot hold is one the tool cannot be given: "?" makes it the
  // tool's error 55.
  const std::string file = o.file_given ? o.file.value_or(std::string(1, '?')) : std::string();
  if (o.drawing) {
    const check::DrawingReport report = check::check_drawing(
        *fs, o.file_given ? std::string_view(file) : check::kDrawingFile, o.direction);
    if (o.json) {
      check::write_drawing_json(report, out);
    } else {
      check::write_drawing_text(report, out);
    }
    // Flushed before the status is returned: an OutputError raised here reaches main, which then
    // returns kOutputStatus in place of the report's own status.
    out.flush();
    return report.exit_status();
  }
  // Made before the check, which is handed the writer's sink; end then needs the finished report,
  // so these three steps keep their order.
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
  // Comes before parse, which may already write the help or the usage text.
  platform::use_binary_standard_streams();
  platform::keep_running_when_output_closes();
  Options options;
  // A value means stop, even when it is the 0 of a printed --help; only nullopt lets the run go
  // on.
  if (const std::optional<int> status = parse(platform::program_arguments(argc, argv), options)) {
    return *status;
  }
  // The text is for a person, in the console's code page where it is redirected on
  // Windows; JSON is always UTF-8.
  check::Output out(options.json ? platform::write_console : platform::write_console_text);
  try {
    return run(options, out);
  } catch (const check::OutputError&) {
    std::fputs("penmap-check: the report could not be written to standard output\n", stderr);
    return check::kOutputStatus;
  } catch (const Error& e) {
    std::fprintf(stderr, "penmap-check: %s\n", e.what());
    // The error's own number becomes the exit status, so a script can tell, for example, 55 from
    // 75.
    return e.number();
  }
}
