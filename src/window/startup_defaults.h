// The texts the window's fields start with, from the command line, the program's folder and the documents folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevik::window {

/// The start-up text of txtTarget: the command line (the arguments joined by
/// one blank) without leading and trailing blanks. On Windows one pair of
/// quotation marks that encloses the whole of it is taken off, as the
/// system's quoting of one path; any other quotation mark, and everything
/// else, stays as it is. When that text names an existing folder
/// but lacks the final separator, as a file manager or a shell's completion
/// passes a folder, the separator is added; any other text gets none.
std::string TargetFromCommandLine(std::string_view commandLine);

/// Where a start-up base path can go, as the system gives them at start-up.
struct SavePathPlaces {
  /// The folder of the program file; empty when the system cannot say.
  std::string programFolder;
  /// Whether the user may create files in programFolder (a program run from
  /// a folder of its own, not one installed in the system's folders).
  bool programFolderTakesFiles = false;
  /// The user's documents folder; empty when there is none.
  std::string documentsFolder;
  /// Whether programFolder is a folder of installed programs
  /// (HoldsInstalledPrograms()): one the user may write, as ~/.local/bin,
  /// is still no place for lists.
  bool programFolderHoldsPrograms = false;
};

/// Whether `folder` is a folder of installed programs: on POSIX the `bin`
/// (or `sbin`) folder of an install prefix (/usr/bin, /usr/local/bin,
/// ~/.local/bin, /opt/x/bin); everywhere one of `searchFolders`, the folders
/// the system searches for programs (PATH). Separators at the end and, on
/// Windows, the case of letters do not count. A copy of the program in a
/// folder of its own is not.
bool HoldsInstalledPrograms(std::string_view folder, const std::vector<std::string>& searchFolders);

/// The start-up text of txtSavePath, always a full path or empty: the
/// program's folder followed by the separator (when it lacks one) and
/// run::kDefaultBaseName, "Tovmark", when the user may create files there
/// and it is not a folder of installed programs; otherwise the documents
/// folder (or the home folder standing in for it) followed so. A folder that
/// is not a full path counts as none. With neither, the empty text, which
/// Start refuses as a base path, so that the user names one rather than the
/// lists going to the current folder.
std::string SavePathFor(const SavePathPlaces& places);

/// The places of this process, asked of the system now: its program's
/// folder, whether the user may create files there, the documents folder,
/// whether the program's folder holds installed programs (by PATH as this
/// process has it).
SavePathPlaces SavePathPlacesNow();

} // namespace trevik::window
