// Running a program with its standard error on a pseudo terminal, and what a terminal would act on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/command.h"

namespace trevik::test {

/// Runs `argv` with stderr on a pseudo terminal `columns` wide (stdout to
/// /dev/null) and gives back every byte the terminal received in `err`.
/// Status -1 when no pseudo terminal can be opened here, or when no child
/// process could be started (the reason then in `err`).
CommandResult RunOnTerminal(const std::vector<std::string>& argv, int columns);

/// What a terminal would act on in `shown` once the progress line's own
/// carriage returns, line ends and erase-line sequences are taken out: C0
/// controls, DEL, the C1 controls of UTF-8 and the UTF-8 of the characters
/// that reorder a line or break it (U+061C, U+200E, U+200F, U+2028-U+202E,
/// U+2066-U+206F, U+FFF9-U+FFFB), each with the bytes around it.
/// Empty when there is none.
std::string ControlsIn(std::string shown);

/// The character that reorders a line or breaks it (U+061C, U+200E, U+200F,
/// U+2028-U+202E, U+2066-U+206F, U+FFF9-U+FFFB) whose UTF-8 begins at byte
/// `at` of `text`; 0 when none begins there.
char32_t LayoutControlAt(std::string_view text, std::size_t at);

/// A folder name that would retitle and clear a terminal, and its quoted form.
inline const std::string kHostileName = "x\033]0;T\007\033[2J";
inline const std::string kHostileNameShown = "x\\033]0;T\\a\\033[2J";

} // namespace trevik::test
