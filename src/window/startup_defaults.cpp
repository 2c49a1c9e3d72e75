// The texts the window's fields start with, from the command line and the program's folder.
#include "window/startup_defaults.h"

#include "platform/separator.h"

namespace trevik::window {

std::string TargetFromCommandLine(std::string_view commandLine) {
  const std::size_t first = commandLine.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = commandLine.find_last_not_of(' ');
  return std::string(commandLine.substr(first, last - first + 1));
}

std::string SavePathFor(std::string_view programFolder) {
  std::string path(programFolder);
  if (!path.empty() && !platform::EndsWithSeparator(path)) path += platform::kFolderSeparatorText;
  path += kDefaultBaseName;
  return path;
}

} // namespace trevik::window
