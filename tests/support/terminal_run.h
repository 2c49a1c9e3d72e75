// Running a program with its standard error on a pseudo terminal, and what a terminal would act on.
#pragma once

#include <string>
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
/// controls, DEL and the C1 controls of UTF-8, each with the bytes around it.
/// Empty when there is none.
std::string ControlsIn(std::string shown);

/// A folder name that would retitle and clear a terminal, and its quoted form.
inline const std::string kHostileName = "x\033]0;T\007\033[2J";
inline const std::string kHostileNameShown = "x\\033]0;T\\a\\033[2J";

} // namespace trevik::test
