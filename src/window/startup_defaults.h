// The texts the window's fields start with, from the command line and the program's folder.
#pragma once

#include <string>
#include <string_view>

namespace trevik::window {

/// The start-up text of txtTarget: the command line (the arguments joined by
/// one blank) without leading and trailing blanks; quotation marks and
/// everything else stay as they are. When that text names an existing folder
/// but lacks the final separator, as a file manager or a shell's completion
/// passes a folder, the separator is added; any other text gets none.
std::string TargetFromCommandLine(std::string_view commandLine);

/// The start-up text of txtSavePath: `programFolder` (ending with the
/// separator) followed by run::kDefaultBaseName, "Tovmark". An empty folder gives "Tovmark" alone,
/// a base in the current folder.
std::string SavePathFor(std::string_view programFolder);

} // namespace trevik::window
