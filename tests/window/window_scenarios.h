// What the window tests of both toolkits play alike: the folder a run lists and its list, the places near the screen's right edge.
#pragma once

#include <string>

#include "support/temp_tree.h"

namespace trevik::test {

/// The `i`-th file of a run's target, "in/f100.txt" first: up to 900 of them
/// stand in the same order by name and by number.
inline std::string RunFile(int i) { return "in/f" + std::to_string(100 + i) + ".txt"; }

/// The first `files` files of a run's target, and an empty "out/" for the
/// lists.
inline void LayOutRunFiles(TempTree& tree, int files) {
  for (int i = 0; i < files; ++i) tree.File(RunFile(i), "x");
  tree.Folder("out");
}

/// The plain list of those files in name order, as a run of "in/" writes it:
/// each full path and CR LF.
inline std::string RunFilesList(const TempTree& tree, int files) {
  std::string bytes;
  for (int i = 0; i < files; ++i) bytes += tree.Path(RunFile(i)) + "\r\n";
  return bytes;
}

/// Where the collapsed window stands when the picker is opened, and whether
/// opening it must move the window left to keep the panel on screen.
struct RightEdgeCase {
  const char* what;
  int gapToTheRight;  // pixels between the collapsed window's frame and the area's right edge
  bool moves;
};

inline constexpr RightEdgeCase kRightEdgeCases[] = {
    {"room enough", 400, false},
    {"near the right edge", 20, true},
    {"at the right edge", 0, true},
};

} // namespace trevik::test
