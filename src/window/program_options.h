// What the window program's own options ask for: its help or its version instead of a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/user_language.h"

namespace trevik::window {

/// What a start of the window program does.
enum class ProgramAction {
  Open,     ///< the window, its target field from the command line
  Help,     ///< the help on standard output, then exit
  Version,  ///< the version on standard output, then exit
};

/// The action `arguments` (those after the program's name) ask for: "--help"
/// or "--version" as the one argument, as GNU programs take them, and on
/// Windows "/?" for the help as well (no Windows folder can be called "?").
/// Anything else, those words among other arguments included, opens the
/// window with the arguments as its target, so a folder called "--help" is
/// still reached as "./--help".
ProgramAction ActionOf(const std::vector<std::string>& arguments);

/// What a start with `arguments` prints instead of opening the window, in
/// `language`, as UTF-8: the help or the version as ActionOf() asks; none
/// when it opens the window.
std::optional<std::string> TextToPrint(const std::vector<std::string>& arguments,
                                       platform::MessageLanguage language);

/// The text of --help, in `language`, as UTF-8, ending with a line feed.
std::string ProgramHelpText(platform::MessageLanguage language);

/// The text of --version: the program's name and version and a line feed.
std::string ProgramVersionText();

/// The one line said, in `language`, as UTF-8, when there is no display to
/// open the window on, ending with a line feed.
std::string NoDisplayText(platform::MessageLanguage language);

} // namespace trevik::window
