// The terminal and the interrupt key, for the command-line front end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevik::platform {

/// True when the standard error stream is a terminal.
bool StderrIsTerminal();

/// Width of the terminal on standard error in columns; 80 when unknown.
int TerminalColumns();

/// Columns that `utf8` takes on a terminal (wide characters count two).
int DisplayWidth(std::string_view utf8);

/// Where the longest tail of `utf8` that takes at most `columns` columns
/// begins, as a byte offset; never inside a character. `utf8.size()` when not
/// even the last character fits.
std::size_t TailThatFits(std::string_view utf8, int columns);

/// Catches the interrupt key (SIGINT; Ctrl-C and Ctrl-Break on a Windows
/// console) from now on; each press is counted instead of ending the process.
void CatchInterrupts();

/// True, once per press, when the interrupt key was pressed since the last call.
bool TakeInterrupt();

/// `utf8` made ready for WriteStderr(): on POSIX converted to the terminal's
/// code page (the system code page); on Windows kept as UTF-8.
std::string TerminalText(std::string_view utf8);

/// Writes text made by TerminalText() to standard error at once (no
/// buffering), byte for byte on POSIX. On Windows a console gets it through
/// WriteConsoleW, every character as it is; a file or a pipe gets it in the
/// ANSI code page.
void WriteStderr(std::string_view text);

} // namespace trevik::platform
