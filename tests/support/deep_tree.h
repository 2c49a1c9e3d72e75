// A chain of folders deeper than a path the system resolves at once, made and removed by handle-relative calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace trevik::test {

/// A chain of `levels` folders, each named `name`, under the folder `parent`,
/// each holding one empty file `file` beside the next folder. Made and removed
/// relative to open folders (mkdirat, unlinkat), so that the chain may go
/// further than the system's longest path (PATH_MAX) which std::filesystem
/// cannot remove. Removed when the object goes, before the folder that holds it.
class DeepTree {
public:
  DeepTree(const std::string& parent, std::size_t levels, std::string name = "level-of-a-deep-tree",
           std::string file = "f.txt");
  ~DeepTree();
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  /// The path of the folder `level` levels down (1 is the first of the chain),
  /// as `parent` followed by the names, each with a final "/".
  std::string FolderPath(std::size_t level) const;
  /// The path of the file of the folder `level` levels down.
  std::string FilePath(std::size_t level) const { return FolderPath(level) + file_; }
  std::size_t Levels() const { return levels_; }
  /// Sets the mode bits of the folder `level` levels down; the removal gives
  /// the owner everything back.
  void Mode(std::size_t level, unsigned mode);
  /// The device and inode of the folder `level` levels down.
  std::pair<std::uint64_t, std::uint64_t> Identity(std::size_t level) const;

private:
  // Opens the folder `level` levels down (0: the parent) one level at a time.
  int Open(std::size_t level) const;

  std::string parent_;
  std::size_t levels_;
  std::string name_;
  std::string file_;
};

} // namespace trevik::test
