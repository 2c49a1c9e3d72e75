// The texts the window's fields start with, from the command line, the program's folder and the documents folder.
#include "window/startup_defaults.h"

#include "base/path_syntax.h"
#include "platform/path_kind.h"
#include "platform/process_info.h"
#include "platform/separator.h"
#include "platform/shell_folders.h"
#include "run/defaults.h"

namespace trevik::window {

std::string TargetFromCommandLine(std::string_view commandLine) {
  const std::size_t first = commandLine.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = commandLine.find_last_not_of(' ');
  std::string target(commandLine.substr(first, last - first + 1));
  // Windows quotes a path with a blank as a whole ("C:\My Folder", as
  // Explorer passes a folder dropped on the program): that pair is the
  // system's quoting, and no Windows name holds a quotation mark. Any other
  // quotation mark stays for Start to reject.
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"' &&
        target.find('"', 1) == target.size() - 1) {
      target = target.substr(1, target.size() - 2);
    }
  }
  // Opening a folder from a file manager must not meet the field check that
  // a target ends with the separator.
  if (!platform::EndsWithSeparator(target) && platform::IsFolder(target)) target += platform::kFolderSeparator;
  return target;
}

std::string SavePathFor(const SavePathPlaces& places) {
  // Only a full path: a relative one would put the lists wherever the
  // current folder happens to be ("/" for a program that a menu started).
  const auto full = [](const std::string& folder) {
    return base::RootLength(folder, platform::NativePathSyntax()) > 0;
  };
  // An installed program's folder is the system's, not a place for the
  // user's lists: a first Start there would fail, or as root litter it.
  std::string path;
  if (places.programFolderTakesFiles && full(places.programFolder)) path = places.programFolder;
  else if (full(places.documentsFolder)) path = places.documentsFolder;
  // With neither, the field stays empty, and Start names it as wrong
  // rather than writing the lists to some folder the user never chose.
  else return {};
  if (!platform::EndsWithSeparator(path)) path += platform::kFolderSeparatorText;
  path += run::kDefaultBaseName;
  return path;
}

SavePathPlaces SavePathPlacesNow() {
  SavePathPlaces places;
  std::string whyNoFolder;
  places.programFolder = platform::ProgramFolder(&whyNoFolder);
  // swallowed: a program folder the system cannot name (whyNoFolder) is
  // one the lists cannot go to; the documents folder stands in.
  places.programFolderTakesFiles = !places.programFolder.empty() && platform::MayCreateFilesIn(places.programFolder);
  places.documentsFolder = platform::DocumentsFolder();
  return places;
}

} // namespace trevik::window
