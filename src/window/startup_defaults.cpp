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

namespace {

// `path` without the separators at its end, but a root kept whole.
std::string_view WithoutFinalSeparators(std::string_view path) {
  while (path.size() > 1 && platform::EndsWithSeparator(path)) path.remove_suffix(1);
  return path;
}

bool SameFolderText(std::string_view a, std::string_view b) {
  a = WithoutFinalSeparators(a);
  b = WithoutFinalSeparators(b);
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Posix) return a == b;
  if (a.size() != b.size()) return false;
  // Windows names are compared without case; ASCII folding covers the names
  // of PATH that matter (C:\Windows, Program Files) without a locale's table.
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

} // namespace

bool HoldsInstalledPrograms(std::string_view folder, const std::vector<std::string>& searchFolders) {
  const std::string_view trimmed = WithoutFinalSeparators(folder);
  // An install prefix's bin is the POSIX layout; on Windows a program folder
  // called bin is as likely a portable tool's own.
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Posix) {
    const std::size_t cut = trimmed.rfind('/');
    const std::string_view last = cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1);
    if (last == "bin" || last == "sbin") return true;
  }
  for (const std::string& searched : searchFolders)
    if (!searched.empty() && SameFolderText(trimmed, searched)) return true;
  return false;
}

std::string SavePathFor(const SavePathPlaces& places) {
  // Only a full path: a relative one would put the lists wherever the
  // current folder happens to be ("/" for a program that a menu started).
  const auto full = [](const std::string& folder) {
    return base::RootLength(folder, platform::NativePathSyntax()) > 0;
  };
  // An installed program's folder is the system's, not a place for the
  // user's lists: a first Start there would fail, or as root litter it; and
  // where the user may write it (~/.local/bin) the lists would land among
  // the programs on PATH.
  std::string path;
  if (places.programFolderTakesFiles && !places.programFolderHoldsPrograms && full(places.programFolder))
    path = places.programFolder;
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
  places.programFolderHoldsPrograms =
      !places.programFolder.empty() &&
      HoldsInstalledPrograms(places.programFolder, platform::ProgramSearchFolders());
  return places;
}

} // namespace trevik::window
