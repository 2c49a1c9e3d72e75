// What trevik-list says on the terminal, in its own words beside the window's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "run/run_view.h"

namespace trevik::cli {

/// A message of the run as one line of stderr, ending with a line feed: the
/// program's name, the window's own text in the terminal's code page, then
/// what is wrong and what it is about in plain words. Every name in it is
/// quoted, so that none can act on the terminal or forge a line.
std::string MessageLine(const run::Message& message);

/// The progress line's text for the status `line` (names as they are, the
/// words already in the terminal's code page): quoted, and cut to its end
/// that fits in `columns`, led by an ellipsis when cut, since for a path the
/// deepest part says most.
std::string ProgressText(const std::string& line, int columns);

/// The words (without the program's name) for a folder that could not be
/// read, for an entry that holds a line break, for how many did, and for
/// the characters that the code page `codePage` could not hold.
std::string UnreadableWords(std::string_view folder, std::string_view reason);
std::string LineBreakWords(std::string_view entry);
std::string LineBreakCountWords(std::size_t count);
std::string ReplacedWords(std::size_t replaced, std::string_view codePage);

} // namespace trevik::cli
