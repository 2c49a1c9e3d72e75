// What the running process knows about itself: its program's folder, its command line, its current folder.
#pragma once

#include <string>
#include <vector>

namespace trevik::platform {

/// The folder that holds the running program file, ending with the separator.
/// Empty when the system cannot say (the error is in `*error` when given).
std::string ProgramFolder(std::string* error = nullptr);

/// The folders the system searches for a program named without a folder
/// (PATH), in their order, each as the variable writes it; empty entries
/// (the current folder, to a shell) are left out. None when the variable is
/// unset. Never fails.
std::vector<std::string> ProgramSearchFolders();

/// The arguments after the program's name, joined by one blank each, as the
/// bytes the process was given. No argument gives the empty text. On Windows
/// the command line as the system holds it (GetCommandLineW), as UTF-8, less
/// the program's name and the blanks after it, quotes kept; `argc` and `argv`
/// are not looked at, as they have passed through the ANSI code page.
std::string JoinArguments(int argc, const char* const* argv);

/// The arguments after the program's name, one text each: the bytes of `argv`
/// on POSIX. On Windows the wide command line split by the system's rules
/// (CommandLineToArgvW), as UTF-8, so that no argument passes through the
/// ANSI code page ("日本語" would not survive code page 1252, nor "ü" 932);
/// `argc` and `argv` are then not looked at.
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

/// The process's current folder, ending with the separator. Empty when the
/// system cannot say (the folder was removed, or is out of reach); the error
/// is then in `*error` when given.
std::string CurrentFolder(std::string* error = nullptr);

/// `path` as a full path, made from the current folder by the text alone:
/// nothing is looked up and no link is resolved, so a path to nothing yet
/// comes back too. A full path comes back as it is; the empty text too. On
/// POSIX a relative path follows the current folder, its "." parts and
/// doubled separators dropped, and each ".." at its start taking a folder off
/// the current folder (which is the physical one, so this is the folder the
/// system would reach); a ".." after a typed name stays, since that name may
/// be a link. On Windows "/" is read as "\", and the system's own rules make
/// the full path (GetFullPathNameW: the current drive, a drive's own current
/// folder, "." and ".." folded). Empty when the current folder cannot be
/// known (the error is then in `*error` when given).
std::string FullPathName(const std::string& path, std::string* error = nullptr);

} // namespace trevik::platform
