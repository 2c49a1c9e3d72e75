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

/// `text`, in the system code page, made safe to show on a terminal, the way
/// GNU tools quote names in their messages. Every character that the code
/// page holds and that prints stays as it is. Every other byte becomes an
/// escape: a control byte (0x00-0x1F, DEL 0x7F, and the C1 controls
/// U+0080-U+009F, whose bytes are escaped one by one) and each byte that does
/// not belong to a valid character of the code page. The escapes are \a \b
/// \t \n \v \f \r for those seven controls and a backslash with three octal
/// digits for any other byte (ESC is \033, a stray 0xFF is \377). The
/// characters that reorder the text around them or break its line, without
/// printing anything of their own (the bidirectional marks, embeddings,
/// overrides and isolates U+061C, U+200E, U+200F, U+202A-U+202E,
/// U+2066-U+2069, the line and paragraph separators U+2028 and U+2029, the
/// deprecated format controls U+206A-U+206F and the interlinear annotation
/// controls U+FFF9-U+FFFB), are shown by their code point, \u{202E}, in a
/// UTF-8 code page, and as the escapes of their bytes in any other. A
/// backslash itself is shown doubled (\\), so the shown text maps back to its
/// bytes without doubt. The result holds no control byte and none of those
/// characters. A code page that is not
/// UTF-8 is read through the C library's multibyte functions of the current
/// locale. On Windows `text` is in the names' form, UTF-8, and a backslash,
/// the folder separator there, is shown single.
std::string QuoteForTerminal(std::string_view text);

/// The longest end of QuoteForTerminal(text) that takes at most `columns`
/// columns, cut only between whole characters and whole escapes; empty when
/// not even the last one fits.
std::string QuotedTailThatFits(std::string_view text, int columns);

/// What asked the program to stop. The values are the POSIX signal numbers
/// (SIGHUP, SIGINT, SIGTERM), so 128 + the value is the conventional exit
/// status; a backend without these signals maps its own events onto them.
enum class Interrupt : int { None = 0, HangUp = 1, Key = 2, Terminate = 15 };

/// The exit status of a program ended by `interrupt`: 128 + its number.
constexpr int ExitStatusFor(Interrupt interrupt) { return 128 + static_cast<int>(interrupt); }

/// From now on counts each arrival of the interrupt key (SIGINT), SIGTERM and
/// SIGHUP instead of ending the process, and ignores SIGPIPE, so that a
/// closed pipe on a standard stream fails the write (EPIPE) instead of ending
/// the process. On a Windows console Ctrl-C and Ctrl-Break count as the key,
/// closing the console as HangUp, and logging off or shutting down as
/// Terminate.
void CatchInterrupts();

/// The next interrupt counted since the last call, each arrival once; None
/// when none is pending. Among interrupts that arrived between two calls, no
/// order is promised.
Interrupt TakeInterrupt();

/// Opens the null device on each of standard input, output and error that is
/// closed, so that no file the program opens later gets the stream's number
/// and receives what was meant for the stream. Call first in main(). False
/// when a closed stream could not be filled (then no file may safely be
/// opened for writing).
[[nodiscard]] bool KeepStandardStreamsOpen();

/// Writes bytes to standard error at once (no buffering). On Windows the
/// bytes are the program's text in the names' form, UTF-8: a console gets
/// every character through WriteConsoleW, a file or a pipe the text in the
/// ANSI code page. A standard error
/// that is closed, full or gone (EPIPE, EIO) takes nothing and fails nothing.
/// Once a write has waited until a caught signal cut it short (a terminal
/// held by Ctrl-S, a pipe that nobody reads), no later write waits: what
/// standard error cannot take at once is dropped.
void WriteStderr(std::string_view bytes);

/// Writes all of `bytes` to standard output, waiting as long as it takes.
/// False when standard output refuses them (closed, full, or a pipe whose
/// reader went away once SIGPIPE is ignored); `reason`, when given, then
/// holds the system's words.
[[nodiscard]] bool WriteStdout(std::string_view bytes, std::string* reason = nullptr);

} // namespace trevik::platform
