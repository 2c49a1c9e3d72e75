// A folder tree laid out from a seed, for tests that compare whole walks.
#include "support/generated_tree.h"

#include <string_view>

#include "base/seeded_random.h"

namespace trevik::test {

namespace {

// Names of bytes that are no UTF-8 exist only where names are bytes.
#if defined(_WIN32)
constexpr std::string_view kStems[] = {"a", "Report", "report", "資料", "写真 2024", "x y", "&amp;", "ＡＢＣ", "z"};
#else
constexpr std::string_view kStems[] = {"a", "Report", "report", "資料", "写真 2024", "bad\xff\xfe", "x y", "&amp;",
                                       "ＡＢＣ", "z"};
#endif
constexpr std::string_view kExtensions[] = {".txt", ".TXT", ".jpg", "", ".tar.gz", ".t"};

// Windows makes symbolic links only for privileged users, and Wine not at all.
#if defined(_WIN32)
constexpr bool kLinksCanBeMade = false;
#else
constexpr bool kLinksCanBeMade = true;
#endif

} // namespace

std::vector<std::string> GenerateTree(TempTree& tree, const TreeShape& shape) {
  base::SeededRandom random(shape.seed);
  const auto below = [&random](std::size_t bound) { return static_cast<int>(random.Below(bound)); };
  std::vector<std::string> folders{""};
  std::vector<int> depths{0};
  for (std::size_t k = 0; k < folders.size() && static_cast<int>(folders.size()) <= shape.folders; ++k) {
    if (depths[k] >= shape.maxDepth) continue;
    // The top levels are full, so that no seed gives a tree that dies out.
    const int children = depths[k] < 2 ? shape.maxChildren : below(shape.maxChildren + 1);
    for (int c = 0; c < children; ++c) {
      const std::string name = std::string(kStems[below(std::size(kStems))]) + "-" + std::to_string(c);
      folders.push_back(folders[k] + name + "/");
      depths.push_back(depths[k] + 1);
    }
  }
  for (const std::string& folder : folders) tree.Folder(folder.empty() ? "." : folder);
  // Links to folders lead here, to folders that hold no links themselves, so
  // that a walk through links stays the size of the tree.
  constexpr int kTargets = 3;
  for (int t = 0; t < kTargets; ++t) {
    tree.File("targets/t" + std::to_string(t) + "/in.txt");
    tree.Folder("targets/t" + std::to_string(t) + "/deeper");
  }
  const std::size_t made = folders.size();
  for (std::size_t k = 0; k < made; ++k) {
    const std::string& folder = folders[k];
    const int files = below(shape.maxFiles + 1);
    std::string firstFile;
    for (int f = 0; f < files; ++f) {
      const std::string name = std::string(kStems[below(std::size(kStems))]) + "_" + std::to_string(f) +
                               std::string(kExtensions[below(std::size(kExtensions))]);
      tree.File(folder + name);
      if (firstFile.empty()) firstFile = name;
    }
    switch (below(8)) {
      case 0: tree.File(folder + ".hidden"); break;
      case 1: tree.File(folder + ".dotfolder/inside.txt"); break;
      default: break;
    }
    if (kLinksCanBeMade && shape.links && k > 0) {
      switch (below(6)) {
        case 0: tree.Link(folder + "to-target", tree.Path("targets/t" + std::to_string(below(kTargets)))); break;
        case 1: tree.Link(folder + "to-root", tree.Root()); break;  // loops back
        case 2: tree.Link(folder + "to-self", "."); break;          // loops at once
        case 3: tree.Link(folder + "dangling", "nowhere"); break;
        case 4:
          if (!firstFile.empty()) tree.Link(folder + "to-file", firstFile);
          break;
        default: break;
      }
    }
  }
  for (int t = 0; t < kTargets; ++t) {
    folders.push_back("targets/t" + std::to_string(t) + "/");
    folders.push_back("targets/t" + std::to_string(t) + "/deeper/");
  }
  // A folder of more entries than one hand-over holds.
  for (int f = 0; f < 1300; ++f) tree.File("many/" + std::to_string(f) + ".txt");
  tree.Folder("many/sub");
  tree.File("many/sub/last.txt");
  folders.push_back("many/");
  folders.push_back("many/sub/");
  if (shape.readOnly)
    for (std::size_t k = 1; k < folders.size(); k += 7) tree.Mode(folders[k], 0555);
  return folders;
}

} // namespace trevik::test
