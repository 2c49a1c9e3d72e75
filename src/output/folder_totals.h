// The files in a folder and below it and their bytes, for the folder rows of the table of the files.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace trevik::output {

/// What a folder holds, in it and in every folder below it.
struct FolderTotal {
  std::uint64_t files = 0;  ///< regular files (links to files not among them)
  std::uint64_t bytes = 0;  ///< their apparent sizes (a sparse file by its length)
};

/// The totals of folders, each tree read once. Every folder below is
/// entered, those whose names begin with "." too, links to folders never;
/// a file of several hard links in one tree counts once there, as `du`
/// counts it. A folder that cannot be read adds what could be read of it.
class FolderTotals {
public:
  /// The totals of `folder` (a path, with or without its final separator).
  /// Reads the folder's tree unless an earlier call read it as part of a
  /// larger one.
  FolderTotal Of(const std::string& folder);

private:
  std::map<std::string, FolderTotal> known_;  // by path without the final separator
};

} // namespace trevik::output
