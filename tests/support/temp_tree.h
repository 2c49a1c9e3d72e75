// A fresh temporary folder per test, with helpers to lay out entries in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevik::test {

/// A new, empty folder under the system's temporary folder, removed with all
/// its contents (permissions restored first) when the object goes.
class TempTree {
public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  /// The folder's path (UTF-8), ending with the platform's separator.
  const std::string& Root() const { return root_; }
  /// Root() + relative, each "/" of `relative` turned into the platform's separator.
  std::string Path(std::string_view relative) const;

  /// Creates a file (and any missing folders on the way) holding `contents`.
  void File(std::string_view relative, std::string_view contents = "");
  /// Creates a folder and any missing parents.
  void Folder(std::string_view relative);
  /// Creates a symbolic link at `relative` pointing to `target` (as given).
  void Link(std::string_view relative, std::string_view target);
  /// Sets the mode bits of an entry. On Windows only the owner's write bit
  /// counts: without it the entry is read-only.
  void Mode(std::string_view relative, unsigned mode);
  /// Lets everyone read, write and enter the whole tree, so that a process
  /// without privileges can work in it.
  void OpenToEveryone();

private:
  std::string root_;
};

/// `path` with each "/" turned into the platform's separator, so that a test
/// writes its expected paths once for every platform.
std::string Native(std::string_view path);

/// The whole contents of a file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
/// True when a file or folder exists at `path` (a dangling link counts).
bool Exists(const std::string& path);
/// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FolderNames(const std::string& path);

} // namespace trevik::test
