// A folder tree laid out from a seed: many folders, odd names, links and loops, the same for the same seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace trevik::test {

/// What GenerateTree() lays out.
struct TreeShape {
  std::uint64_t seed = 1;
  int folders = 120;      ///< folders below the root, about
  int maxChildren = 5;    ///< sub-folders per folder, at most
  int maxFiles = 6;       ///< files per folder, at most
  int maxDepth = 5;
  bool links = true;      ///< links to folders (some looping back), to files, dangling; none on Windows
  bool readOnly = true;   ///< some folders without the owner's write bit
};

/// Lays out a tree under `tree`'s root: names in ASCII, Japanese, with
/// blanks, with bytes that are not UTF-8 (where names are bytes), dot names (files and folders that
/// hold more), a folder of more than a thousand entries, and when asked
/// links (to folders elsewhere in the tree, to the root, to the folder
/// itself, to a file, nowhere) and read-only folders. Returns the folders
/// made, relative to the root ("" for the root itself), each other one
/// ending with "/", parents before their children.
std::vector<std::string> GenerateTree(TempTree& tree, const TreeShape& shape);

} // namespace trevik::test
