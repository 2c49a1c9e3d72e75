// What the folder list Dir1 shows: the opened folder's ancestors from the root down, the folder, and its sub-folders.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_syntax.h"
#include "platform/separator.h"

namespace trevik::window {

/// How a line of the folder list stands to the opened folder.
enum class FolderLevel {
  Ancestor,   ///< the root or a folder on the way down from it
  Opened,     ///< the opened folder itself
  SubFolder,  ///< one of its sub-folders
};

/// One line of the folder list.
struct FolderListEntry {
  /// The folder the line stands for, in the names' form, without a final
  /// separator except for a root.
  std::string path;
  /// What the line shows: a root's path ("/", "C:\"), else the folder's own
  /// name.
  std::string name;
  /// The line's indentation: 0 for the root, one more per level down.
  int depth = 0;
  FolderLevel level = FolderLevel::SubFolder;

  friend bool operator==(const FolderListEntry&, const FolderListEntry&) = default;
};

/// `folder` as the folder list holds an opened folder: its final separators
/// taken off, except the one that ends a root, which is added where it is
/// missing ("\\server\share" gives "\\server\share\"). Empty when `folder`
/// does not begin with a root.
std::string OpenedFolderPath(std::string_view folder, base::PathSyntax syntax = platform::NativePathSyntax());

/// The lines of the folder list opened at `opened` (as OpenedFolderPath()
/// gives it): the root, each folder on the way down, the opened folder, then
/// its sub-folders in the sort box's order. Hidden sub-folders (a dot-name on
/// Linux, the hidden attribute on Windows), "." and ".." are left out. A
/// folder that cannot be read gives no sub-folders, and `*error` (when
/// given) says why; it is left empty otherwise.
std::vector<FolderListEntry> FolderListEntries(const std::string& opened, std::string* error = nullptr);

} // namespace trevik::window
