// The standard streams of the command-line programs, and text for the user on the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penmap::platform {

// Standard input, output and error carry bytes unchanged: no line-end translation, so the
// transcript is the same UTF-8 bytes on every system.
void use_binary_standard_streams();

// Writes utf8 to standard output and flushes it. On POSIX it goes out as it is; on Windows a
// console gets it as UTF-16, so that it reads right whatever the console's code page, and a
// redirected output gets the UTF-8 bytes. Returns false when it could not be written.
bool write_console(std::string_view utf8);

// The same for text a person reads, such as a report: on Windows a redirected output (a
// file, a pipe into more or findstr) gets it in the console's output code page, or the ANSI
// code page when there is no console, with "?" for a character that code page cannot hold;
// and there its lines end with CR LF, in the console, a file and a pipe alike. utf8 holds
// whole lines (a CR and its LF are never split between two calls).
bool write_console_text(std::string_view utf8);
// The same on standard error, for a message on a wrong command line.
bool write_error_text(std::string_view utf8);

// A closed pipe on standard output makes a write fail instead of ending the program.
void keep_running_when_output_closes();

// The program's arguments after its name, as code page 932 bytes (the tool's own text);
// nullopt for one that code page 932 cannot hold. POSIX gives them as UTF-8; Windows as
// UTF-16, read from the command line itself, not through the system code page.
std::vector<std::optional<std::string>> program_arguments(int argc, char** argv);

}  // namespace penmap::platform
