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

/// What asked the program to stop. The values are the POSIX signal numbers
/// (SIGHUP, SIGINT, SIGTERM), so 128 + the value is the conventional exit
/// status; a backend without these signals maps its own events onto them.
enum class Interrupt : int { None = 0, HangUp = 1, Key = 2, Terminate = 15 };

/// The exit status of a program ended by `interrupt`: 128 + its number.
constexpr int ExitStatusFor(Interrupt interrupt) { return 128 + static_cast<int>(interrupt); }

/// From now on counts each arrival of the interrupt key (SIGINT), SIGTERM and
/// SIGHUP instead of ending the process, and ignores SIGPIPE and SIGXFSZ, so
/// that a closed pipe on a standard stream, or a file there past the
/// file-size limit, fails the write (EPIPE, EFBIG) instead of ending the
/// process. On a Windows console Ctrl-C and Ctrl-Break count as the key,
/// closing the console as HangUp, and logging off or shutting down as
/// Terminate. Called on the thread that runs the run, before it starts any
/// other: an interrupt that the system hands to another thread is passed on
/// to it, so that a write of its own that waits (a terminal that takes
/// nothing) is cut short as by an interrupt taken there.
void CatchInterrupts();

/// The next interrupt counted since the last call, each arrival once; None
/// when none is pending. Among interrupts that arrived between two calls, no
/// order is promised.
Interrupt TakeInterrupt();

/// True while an interrupt has been counted that TakeInterrupt() has not
/// taken yet: the process was asked to stop, and work that gives no turn to
/// take it (a sort) may stop and let it be taken. Lock-free: any thread may
/// ask.
bool InterruptPending() noexcept;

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
/// A write that waits for room (a terminal held by Ctrl-S, a pipe that
/// nobody reads) waits only until a caught signal comes, however close
/// before the wait it came; from then on no write waits: what standard
/// error cannot take at once is dropped.
void WriteStderr(std::string_view bytes);

/// Why standard output cannot take a list, known without writing to it: it
/// was closed when the program started (KeepStandardStreamsOpen() put the
/// null device in its place, where a list would vanish), or it is open for
/// reading only. The system's words ("Bad file descriptor"); empty where it
/// may take it (a write can still fail later: a full disk, a reader gone).
std::string StdoutUnusable();

/// True when standard output is a terminal (a console on Windows).
bool StdoutIsTerminal();

/// How a write to standard output ended.
enum class StdoutWrite {
  Written,     ///< every byte was taken
  ReaderGone,  ///< a pipe whose reader went away (EPIPE; a closed pipe on Windows)
  Failed,      ///< refused otherwise: closed, full, an I/O error
  Interrupted, ///< a reader that took nothing while an interrupt came: the run is being cancelled
};

/// The most bytes that one write to standard output gives its reader whole
/// or not at all, whatever ends the program (SIGKILL included): PIPE_BUF for a
/// pipe or a FIFO; 0 where no write is so (a file, a terminal, a socket,
/// Windows). A list whose every write holds whole entries within it never
/// ends inside an entry for its reader.
std::size_t StdoutAllOrNothingBytes();

/// Writes all of `bytes`, whole entries of a list, to standard output,
/// waiting as long as it takes (for a non-blocking one too) unless an
/// interrupt that cancels a run comes meanwhile (Interrupted). What a reader receives is never part of `bytes`'
/// last entry:
/// - An interrupt that came before the call, or while the write has taken
///   nothing yet, writes nothing.
/// - To a pipe, at most StdoutAllOrNothingBytes() are written whole or not at
///   all. More (which must then be a single entry) are written once the pipe
///   holds nothing unread, its capacity raised to hold them where need be,
///   in one write that the system copies at once: whole or not at all too.
/// - Elsewhere, and to a pipe that cannot be made to hold the entry, a write
///   that has taken a byte is finished even after an interrupt, unless a
///   second one comes (then the bytes are cut).
/// - A regular file that took part of `bytes` when the write failed (a full
///   disk, a size limit) or was cut is cut back to where they began, so that
///   it ends on a whole entry (unless something was written after them).
/// When it does not end Written, `reason`, when given, holds the system's
/// words. SIGPIPE must be ignored (CatchInterrupts()) for a pipe whose reader
/// went away to be seen here rather than end the process. On Windows a
/// console gets the text through WriteConsoleW, a file or a pipe in the
/// console's output code page (StdoutListCodePage(false)); no interrupt stops
/// a write there.
[[nodiscard]] StdoutWrite WriteStdoutBytes(std::string_view bytes, std::string* reason = nullptr);

/// The code page in which a list goes out on standard output, named as
/// SystemCodePageName() names one, or empty where the list goes out as the
/// names are: on POSIX (the names' own bytes) and on Windows to a console,
/// which takes Unicode. On Windows otherwise "UTF-8" when `utf8` is asked,
/// else the console's output code page (GetConsoleOutputCP), in which cmd
/// and PowerShell read a pipe ("UTF-8" for 65001), and for a process without
/// a console the ANSI code page.
std::string StdoutListCodePage(bool utf8);

/// Writes `bytes` to standard output as they are, already in
/// StdoutListCodePage(): as WriteStdoutBytes() otherwise. On POSIX the two
/// are one.
[[nodiscard]] StdoutWrite WriteStdoutRaw(std::string_view bytes, std::string* reason = nullptr);

/// WriteStdoutBytes(), true when it ends Written.
[[nodiscard]] inline bool WriteStdout(std::string_view bytes, std::string* reason = nullptr) {
  return WriteStdoutBytes(bytes, reason) == StdoutWrite::Written;
}

} // namespace trevik::platform
