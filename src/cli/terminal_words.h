// What trevik-list says on the terminal, in its own words beside the window's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/cli_messages.h"
#include "output/stdout_list.h"
#include "run/run_view.h"

namespace trevik::cli {

/// A message of the run as one line of stderr, ending with a line feed: the
/// program's name, then what is wrong and what it is about, in the user's
/// language (in Japanese the window's own text leads). Every name in it is
/// quoted, so that none can act on the terminal or forge a line. Empty when
/// nothing is to be said: a list on standard output whose reader has gone.
std::string MessageLine(const Messages& m, const run::Message& message, const output::StdoutList* stdoutList);

/// The progress line's words for a sort `percent` done, in the user's
/// language (UTF-8, as StatusWords() gives them): the window's words in
/// Japanese (run::SortingProgressText()).
std::string SortProgressWords(const Messages& m, unsigned percent);

/// The status line's `words` (the run's own, UTF-8) in `m`'s language:
/// the run's Japanese words as they are, or their English. Words it does
/// not know pass as they are.
std::string_view StatusWords(const Messages& m, std::string_view words);

/// What follows the completion message when `count` sub-folders were not
/// entered for their names beginning with ".": the empty text for none.
std::string DotFoldersWords(const Messages& m, std::size_t count);

/// The progress line's text for the status `line` (names as they are, the
/// words already in the terminal's code page): quoted, and cut to its end
/// that fits in `columns`, led by an ellipsis when cut, since for a path the
/// deepest part says most.
std::string ProgressText(const std::string& line, int columns);

} // namespace trevik::cli
