// The texts the window's fields start with, from the command line and the program's folder.
#include "window/startup_defaults.h"

#include "platform/path_kind.h"
#include "platform/separator.h"
#include "run/defaults.h"

namespace trevik::window {

std::string TargetFromCommandLine(std::string_view commandLine) {
  const std::size_t first = commandLine.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = commandLine.find_last_not_of(' ');
  std::string target(commandLine.substr(first, last - first + 1));
  // Opening a folder from a file manager must not meet the field check that
  // a target ends with the separator.
  if (!platform::EndsWithSeparator(target) && platform::IsFolder(target)) target += platform::kFolderSeparator;
  return target;
}

std::string SavePathFor(std::string_view programFolder) {
  std::string path(programFolder);
  if (!path.empty() && !platform::EndsWithSeparator(path)) path += platform::kFolderSeparatorText;
  path += run::kDefaultBaseName;
  return path;
}

} // namespace trevik::window
