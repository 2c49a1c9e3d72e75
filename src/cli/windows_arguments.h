// trevik-list's arguments on Windows: the command line split as its users write folders in cmd.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevik::cli {

/// Splits the arguments of a Windows command line (the text after the
/// program's name, UTF-8) into one text each, by the C runtime's rule with
/// one mend: a folder typed with its final backslash in quotation marks,
/// "C:\My Folder\", keeps that backslash. So:
/// - blanks and tabs outside quotation marks end an argument; `"` begins and
///   ends a quoted part; `""` inside one is one quotation mark;
/// - backslashes before a `"` are halved and an odd one left over makes the
///   `"` a plain character, except where that `"` would close the quoted
///   part at the argument's end (a blank, a tab or the line's end follows):
///   there the odd backslash stays a backslash and the `"` closes;
/// - backslashes anywhere else are plain characters.
/// A quoted part may be empty: `""` alone is an empty argument.
std::vector<std::string> SplitWindowsArguments(std::string_view line);

} // namespace trevik::cli
