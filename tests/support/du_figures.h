// What du says a folder holds (its regular files and their apparent bytes, as folder totals count them), and a tree for it.
#pragma once

#include <cstdint>
#include <string>

#include "support/temp_tree.h"

namespace trevik::test {

/// The regular files below a folder and their bytes.
struct DuFigures {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

/// du's figures for `folder` (a path; with a final "/" a link to a folder
/// is followed there, and only there): `du --apparent-size -b` counts every
/// entry once by its apparent size (a hard-linked file once in the tree it
/// walks, a sparse file by its length, a folder and a link by their own
/// sizes); folder totals count regular files alone, so the folders' and
/// links' own sizes and numbers (from find) are taken off du's. A command
/// that fails is a test failure.
DuFigures DuFiguresOf(const std::string& folder);

/// Lays out "share" in `tree` for folder totals: a file of four names in
/// three folders, a sparse file of 3 MiB, links to a file and to a folder,
/// a hidden folder, one named "skipped" and folders three levels deep.
/// Below "share", counting each file once: 9 files of
/// 5 + 1000 + 3 MiB + 3 + 4 + 70 + 1 + 20 + 300 bytes. A failure to lay it
/// out is a fatal failure (ASSERT_NO_FATAL_FAILURE).
void LayTotalsTree(TempTree& tree);

} // namespace trevik::test
