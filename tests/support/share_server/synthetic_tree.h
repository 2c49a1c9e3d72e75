// A seeded folder tree of any size computed from its paths: every name, count and identity follows from the shape and the path alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevik::share {

/// What the tree looks like. The same shape always gives the same tree.
struct SyntheticShape {
  std::uint64_t files = 1'000'000;  ///< files in the whole tree, exactly
  std::uint64_t width = 10;         ///< sub-folders of a folder, at most
  std::uint64_t depth = 6;          ///< levels below the top, at most
  std::uint64_t perFolder = 200;    ///< files of a folder on average, which sets how many folders there are
  std::uint64_t seed = 13;
  unsigned nameMin = 8;   ///< length of a name in bytes, at least (its number and extension included)
  unsigned nameMax = 40;  ///< and at most (at most 255)
};

/// The tree of a shape. Folders are numbered breadth first (the top is 0,
/// the sub-folders of folder i are i * width + 1 + k for k from 0), as many
/// as the files need at `perFolder` each, but no more than `width` and
/// `depth` allow; the files are spread over all of them, unevenly in pairs
/// so that the total stays exact. A name holds its number within its folder
/// as its first run of ASCII digits, so a path is resolved by computing the
/// names it could be, never by a table. Names mix ASCII, Japanese, blanks
/// and odd characters; none begins with ".", none holds a line break.
class SyntheticTree {
public:
  /// A shape whose `width` or `perFolder` is 0, or whose name lengths are
  /// out of order or above 255, is corrected to the nearest sound one.
  explicit SyntheticTree(SyntheticShape shape);

  const SyntheticShape& Shape() const { return shape_; }
  std::uint64_t Folders() const { return folders_; }

  std::uint64_t SubFolders(std::uint64_t folder) const;
  std::uint64_t Files(std::uint64_t folder) const;
  /// The number of sub-folder `k` of `folder`.
  std::uint64_t SubFolder(std::uint64_t folder, std::uint64_t k) const { return folder * shape_.width + 1 + k; }

  std::string FolderName(std::uint64_t folder, std::uint64_t k) const;  ///< of sub-folder k of `folder`
  std::string FileName(std::uint64_t folder, std::uint64_t k) const;    ///< of file k of `folder`

  /// Identities, unique in the tree: folders 1 to Folders(), files after.
  std::uint64_t FolderInode(std::uint64_t folder) const { return folder + 1; }
  std::uint64_t FileInode(std::uint64_t folder, std::uint64_t k) const;

  enum class Kind { kMissing, kFolder, kFile };
  struct Place {
    Kind kind = Kind::kMissing;
    std::uint64_t folder = 0;  ///< the folder itself, or the file's folder
    std::uint64_t file = 0;    ///< the file's number in its folder
  };
  /// What the path ("/" for the top, "/a/b" below it) names.
  Place Resolve(std::string_view path) const;

private:
  std::uint64_t FilesBefore(std::uint64_t folder) const;
  std::int64_t PairShift(std::uint64_t folder) const;
  std::string Name(std::uint64_t folder, std::uint64_t k, bool isFile) const;
  bool FindSubFolder(std::uint64_t folder, std::string_view name, std::uint64_t& found) const;
  bool FindFile(std::uint64_t folder, std::string_view name, std::uint64_t& found) const;

  SyntheticShape shape_;
  std::uint64_t folders_ = 1;
  std::uint64_t base_ = 0;       // files of every folder before the shifts
  std::uint64_t remainder_ = 0;  // folders below this number hold one more
};

} // namespace trevik::share
