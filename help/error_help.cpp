#include "help/error_help.h"

#include "errors/error.h"
#include "errors/error_meaning.h"
#include "messages/help.h"

namespace penmap::help {
namespace {

namespace m = messages;
using Role = FileRole;

// What to say of one error number, for a file of one role or of any.
struct Advice {
  int numbers[5] = {};    // the numbers it is for; unused places are 0
  bool any_role = false;  // for a file of any role, else of role only
  Role role = Role::kNone;
  std::string_view what = {};  // more words on what happened (on Windows when what_linux is
                               // given); may be empty
  std::string_view next = {};  // what to do (on Windows when next_linux is given)
  std::string_view next_linux = {};
  std::string_view what_linux = {};
};

// The first entry that fits is taken: those for a role come before those for any.
const Advice kAdvice[] = {
    {.numbers = {err::kFileNotFound},
     .role = Role::kDrawing,
     .what = m::kWhat63Drawing,
     .next = m::kNext63DrawingWindows,
     .next_linux = m::kNext63DrawingLinux},
    {.numbers = {err::kFileNotFound},
     .role = Role::kHeader,
     .what = m::kWhat63Header,
     .next = m::kNext63Header},
    {.numbers = {err::kFileNotFound, err::kAccessDenied, err::kBadFileName},
     .role = Role::kDefinition,
     .what = m::kWhatOpenDefinition,
     .next = m::kNextOpenDefinition},
    {.numbers = {err::kFileNotFound, err::kAccessDenied},
     .role = Role::kChanged,
     .what = m::kWhatChanged,
     .next = m::kNextChanged},
    {.numbers = {err::kFileNotFound}, .any_role = true, .what = m::kWhat63, .next = m::kNext63},
    {.numbers = {err::kFileExists},
     .role = Role::kWorkingCopy,
     .what = m::kWhat64CopyWindows,
     .next = m::kNext64Windows,
     .next_linux = m::kNext64Linux,
     .what_linux = m::kWhat64CopyLinux},
    {.numbers = {err::kFileExists},
     .role = Role::kNewFile,
     .what = m::kWhat64Live,
     .next = m::kNext64Live},
    {.numbers = {err::kFileExists},
     .role = Role::kOtherRun,
     .what = m::kWhat64Run,
     .next = m::kNext64Live},
    {.numbers = {err::kFileExists}, .any_role = true, .what = m::kWhat64, .next = m::kNext64},
    {.numbers = {err::kAccessDenied},
     .any_role = true,
     .what = m::kWhat75,
     .next = m::kNext75Windows,
     .next_linux = m::kNext75Linux},
    {.numbers = {err::kOverflow, err::kSubscript, err::kStringTooLong},
     .role = Role::kDefinition,
     .what = m::kWhatLineDefinition,
     .next = m::kNextLineDefinition},
    {.numbers = {err::kOverflow, err::kSubscript, err::kStringTooLong},
     .role = Role::kDrawing,
     .what = m::kWhatLineDrawing,
     .next = m::kNextLineDrawing},
    {.numbers = {err::kStringTooLong},
     .role = Role::kHeader,
     .what = m::kWhatLineHeader,
     .next = m::kNextLineHeader},
    {.numbers = {err::kOverflow, err::kStringTooLong},
     .role = Role::kSettings,
     .what = m::kWhatLineSettings,
     .next = m::kNextLineSettings},
    {.numbers = {err::kLineEnds},
     .role = Role::kDrawing,
     .what = m::kWhat62Drawing,
     .next = m::kNext62Windows,
     .next_linux = m::kNext62Linux},
    {.numbers = {err::kLineEnds},
     .role = Role::kHeader,
     .what = m::kWhat62Header,
     .next = m::kNext62Windows,
     .next_linux = m::kNext62Linux},
    {.numbers = {err::kPastEnd},
     .role = Role::kHeader,
     .what = m::kWhat54Header,
     .next = m::kNext54},
    {.numbers = {err::kPastEnd}, .any_role = true, .next = m::kNext54},
    {.numbers = {err::kDiskFull}, .any_role = true, .next = m::kNext67},
    {.numbers = {err::kDeviceError}, .any_role = true, .what = m::kWhat72, .next = m::kNextDevice},
    {.numbers = {err::kBadFileName}, .any_role = true, .what = m::kWhat55, .next = m::kNext55},
    {.numbers = {err::kOutOfMemory}, .any_role = true, .next = m::kNext7},
    {.numbers = {err::kTooManyFiles}, .any_role = true, .next = m::kNext66},
    {.numbers = {err::kInvalidCall, err::kInternal}, .any_role = true, .next = m::kNextInternal},
    // A number out of range or a line too long in no file that has its own words.
    {.numbers = {err::kOverflow, err::kSubscript, err::kStringTooLong},
     .any_role = true,
     .next = m::kNextOther},
};

const Advice kOther{.any_role = true, .what = m::kWhatOther, .next = m::kNextOther};
// 75 where the program knows the cause.
const Advice kReadOnly{.numbers = {err::kAccessDenied},
                       .any_role = true,
                       .what = m::kWhat75ReadOnly,
                       .next = m::kNext75ReadOnly,
                       .next_linux = m::kNext75ReadOnlyLinux,
                       .what_linux = m::kWhat75ReadOnlyLinux};
const Advice kFolderTakesNoFile{.numbers = {err::kAccessDenied},
                                .any_role = true,
                                .what = m::kWhat75Folder,
                                .next = m::kNext75FolderWindows,
                                .next_linux = m::kNext75FolderLinux};

// Where the system told the cause.
const Advice kDeviceFault{.any_role = true, .what = m::kWhatDevice, .next = m::kNextDevice};
const Advice kOtherOwner{.numbers = {err::kAccessDenied},
                         .any_role = true,
                         .what = m::kWhat75Owner,
                         .next = m::kNext75OwnerWindows,
                         .next_linux = m::kNext75OwnerLinux};
const Advice kFolderRefuses{.numbers = {err::kAccessDenied},
                            .any_role = true,
                            .what = m::kWhat75FolderRefuses,
                            .next = m::kNext75FolderWindows,
                            .next_linux = m::kNext75FolderRefusesLinux};
// 62 about a line of the drawing: a lone LF in it joins records.
const Advice kLoneLineFeeds{.numbers = {err::kLineEnds},
                            .role = Role::kDrawing,
                            .what = m::kWhat62Lines,
                            .next = m::kNext62Windows,
                            .next_linux = m::kNext62Linux};

const Advice& advice_for(int number, const ErrorSubject& subject, const ErrorContext& context) {
  if (subject.cause == SystemCause::kDeviceFault) return kDeviceFault;
  if (number == err::kAccessDenied) {
    if (subject.read_only) return kReadOnly;
    if (subject.cause == SystemCause::kOtherOwner) return kOtherOwner;
    if (subject.cause == SystemCause::kFolderTakesNoFile) return kFolderRefuses;
    if (context.file_absent && subject.role != Role::kDefinition) return kFolderTakesNoFile;
  }
  if (number == err::kLineEnds && subject.role == Role::kDrawing && subject.line > 0) {
    return kLoneLineFeeds;
  }
  const Role role = subject.role;
  for (const Advice& a : kAdvice) {
    if (!a.any_role && a.role != role) continue;
    for (const int n : a.numbers) {
      if (n != 0 && n == number) return a;
    }
  }
  return kOther;
}

// The step that tells how to run penmap-check.
std::string_view check_step(const ErrorContext& context) {
  if (!context.check.empty()) return context.windows ? m::kCheckStepWindows : m::kCheckStepLinux;
  return context.windows ? m::kCheckStepZip : m::kCheckStepInstalled;
}

std::string_view done_text(ExchangeFiles exchange) {
  switch (exchange) {
    case ExchangeFiles::kUnchanged:
      return m::kDoneUnchanged;
    case ExchangeFiles::kDrawingConverted:
      return m::kDoneDrawingConverted;
    case ExchangeFiles::kBothConverted:
      return m::kDoneBothConverted;
  }
  return m::kDoneUnchanged;
}

std::string_view settings_text(SettingsLeft left) {
  switch (left) {
    case SettingsLeft::kUntold:
      break;
    case SettingsLeft::kPutBack:
      return m::kSettingsPutBack;
    case SettingsLeft::kPartWritten:
      return m::kSettingsPartWritten;
  }
  return {};
}

// The command of penmap-check that gives the exchange files CR LF line ends: by the full
// path of the one beside the running program, else by its name.
std::string mend_command(const ErrorContext& context) {
  const std::string program = !context.check.empty() ? context.check
                              : context.windows      ? std::string(m::kCheckZipName)
                                                     : std::string(m::kCheckInstalledName);
  return program + " " + std::string(m::kMendOption);
}

// The values of the %name% fields of the texts.
struct Fields {
  std::string_view module, meaning, file, original, folder, check, owner;
  std::string step, number, line, checkstep, mend;

  std::string_view value(std::string_view name) const {
    if (name == "module") return module;
    if (name == "step") return step;
    if (name == "number") return number;
    if (name == "meaning") return meaning;
    if (name == "file") return file;
    if (name == "original") return original;
    if (name == "line") return line;
    if (name == "folder") return folder;
    if (name == "check") return check;
    if (name == "checkstep") return checkstep;
    if (name == "owner") return owner;
    if (name == "mend") return mend;
    return {};
  }
};

// Appends text with each %name% replaced by its value. '%' is never part of a double-byte
// character in code page 932, so the search cannot stop inside one; a value is not searched.
void append_filled(std::string& out, std::string_view text, const Fields& fields) {
  while (!text.empty()) {
    const std::size_t open = text.find('%');
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      out.append(text);
      return;
    }
    out.append(text.substr(0, open));
    out.append(fields.value(text.substr(open + 1, close - open - 1)));
    text.remove_prefix(close + 1);
  }
}

}  // namespace

std::string error_help(std::string_view module, int step, int number, const ErrorSubject& subject,
                       const ErrorContext& context) {
  const Advice& advice = advice_for(number, subject, context);
  const bool has_file = subject.role != Role::kNone && !subject.file.empty();
  Fields fields{module,
                error_meaning(number),
                subject.file,
                subject.original,
                context.folder,
                context.check,
                subject.owner,
                std::to_string(step),
                std::to_string(number),
                std::to_string(subject.line),
                {},
                mend_command(context)};
  append_filled(fields.checkstep, check_step(context), fields);
  std::string out;
  const auto line = [&](std::string_view text) {
    append_filled(out, text, fields);
    out += "\r\n";
  };
  line(m::kWhatHead);
  line(m::kWhatLine);
  const std::string_view what =
      !context.windows && !advice.what_linux.empty() ? advice.what_linux : advice.what;
  if (!what.empty()) line(what);
  out += "\r\n";
  line(m::kFileHead);
  line(!has_file ? m::kFileNone : subject.line > 0 ? m::kFileLineAt : m::kFileLine);
  line(context.folder.empty() ? m::kFolderUnknown : m::kFolderLine);
  out += "\r\n";
  line(m::kDoneHead);
  line(done_text(context.exchange));
  if (const std::string_view settings = settings_text(context.settings_left); !settings.empty()) {
    line(settings);
  }
  out += "\r\n";
  line(m::kNextHead);
  line(!context.windows && !advice.next_linux.empty() ? advice.next_linux : advice.next);
  out.resize(out.size() - 2);  // no line end after the last line
  return out;
}

}  // namespace penmap::help
