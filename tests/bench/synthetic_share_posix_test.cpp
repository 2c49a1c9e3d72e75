// The share stand-in's seeded tree: the same shape serves the same tree, with exactly the files and folders asked for.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik {
namespace {

struct Shape {
  std::uint64_t files, width, depth, perFolder, seed;
  std::string lengths;
};

std::vector<std::string> Arguments(const Shape& s) {
  return {"--delay-us",   "0",      "--keep",  "3600", "--synthetic", std::to_string(s.files),
          "--width",      std::to_string(s.width),      "--depth", std::to_string(s.depth),
          "--per-folder", std::to_string(s.perFolder),  "--seed",  std::to_string(s.seed),
          "--name-length", s.lengths};
}

// What a walk of the mounted tree sees: every path below the top with its
// kind, as readdir gives it, and as its status gives it.
struct Seen {
  std::map<std::string, char> entries;  // path -> 'd' or 'f'
  std::uint64_t files = 0, folders = 0, deepest = 0;
  std::set<std::uint64_t> inodes;
  std::vector<std::string> faults;
};

bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    i += n;
  }
  return true;
}

void Walk(const std::string& top, const std::string& relative, std::uint64_t depth, Seen& seen) {
  DIR* dir = ::opendir((top + relative).c_str());
  if (dir == nullptr) {
    seen.faults.push_back("cannot open " + relative);
    return;
  }
  std::vector<std::string> below;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = relative + "/" + name;
    if (name[0] == '.' || name.find('\n') != std::string::npos || !ValidUtf8(name) || name.size() > 255)
      seen.faults.push_back("odd in a way no name should be: " + path);
    struct stat st {};
    if (::lstat((top + path).c_str(), &st) != 0) {
      seen.faults.push_back("no status for " + path);
      continue;
    }
    if (!seen.inodes.insert(st.st_ino).second) seen.faults.push_back("identity given twice: " + path);
    const bool folder = e->d_type == DT_DIR;
    if (folder != S_ISDIR(st.st_mode)) seen.faults.push_back("readdir's kind and the status differ: " + path);
    // A folder without its owner's write bit would count as read-only.
    if (folder && (st.st_mode & 07777) != 0755) seen.faults.push_back("folder not 0755: " + path);
    if (!seen.entries.emplace(path, folder ? 'd' : 'f').second) seen.faults.push_back("listed twice: " + path);
    if (folder) {
      ++seen.folders;
      below.push_back(path);
    } else {
      ++seen.files;
    }
  }
  ::closedir(dir);
  if (depth > seen.deepest) seen.deepest = depth;
  for (const std::string& path : below) Walk(top, path, depth + 1, seen);
}

// The folders that a shape asks for: enough for the files at `perFolder`
// each, no more than the full tree of its width and depth holds.
std::uint64_t FoldersOf(const Shape& s) {
  const std::uint64_t wanted = std::max<std::uint64_t>(1, (s.files + s.perFolder - 1) / s.perFolder);
  std::uint64_t full = 0, level = 1;
  for (std::uint64_t d = 0; d <= s.depth; ++d, level *= s.width) full += level;
  return std::min(full, wanted);
}

TEST(SyntheticShare, ServesTheSameTreeOfExactlyTheCountsAsked) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  const Shape shapes[] = {
      {3001, 3, 4, 37, 7, "4-60"},  // folders from the files; a remainder to spread
      {1000, 2, 1, 10, 7, "1-8"},   // the depth stops the folders: 3 of the 100 wanted
      {50, 60, 6, 1, 9, "200-255"}, // one wide folder, long names
      {0, 10, 6, 200, 13, "8-40"},  // the top alone, empty
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE("files " + std::to_string(shape.files) + ", width " + std::to_string(shape.width) + ", depth " +
                 std::to_string(shape.depth) + ", per folder " + std::to_string(shape.perFolder));
    test::TempTree place;
    place.Folder("one");
    place.Folder("two");
    const test::MountedShare one(Arguments(shape), place.Path("one"));
    if (!one.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << one.Why();
    const test::MountedShare two(Arguments(shape), place.Path("two"));
    ASSERT_TRUE(two.Mounted()) << two.Why();

    Seen first, second;
    Walk(place.Path("one"), "", 0, first);
    // Each path of the first mount names the same kind of entry on the
    // second before that one has listed anything, and in another order:
    // the tree follows from the path alone.
    std::uint64_t misnamed = 0;
    for (auto it = first.entries.rbegin(); it != first.entries.rend(); ++it) {
      struct stat st {};
      if (::lstat((place.Path("two") + it->first).c_str(), &st) != 0 || S_ISDIR(st.st_mode) != (it->second == 'd'))
        ++misnamed;
    }
    EXPECT_EQ(misnamed, 0u) << "paths that the second mount did not resolve as the first listed them";
    Walk(place.Path("two"), "", 0, second);
    EXPECT_TRUE(first.faults.empty()) << first.faults.front();
    EXPECT_EQ(first.files, shape.files);
    EXPECT_EQ(first.folders + 1, FoldersOf(shape));
    EXPECT_LE(first.deepest, shape.depth);
    EXPECT_TRUE(first.entries == second.entries) << "two mounts of one shape served different trees";
  }
}

TEST(SyntheticShare, AnotherSeedNamesTheEntriesAnewWithTheSameCounts) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree place;
  place.Folder("a");
  place.Folder("b");
  Shape shape{2000, 4, 3, 40, 1, "8-40"};
  const test::MountedShare a(Arguments(shape), place.Path("a"));
  if (!a.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << a.Why();
  shape.seed = 2;
  const test::MountedShare b(Arguments(shape), place.Path("b"));
  ASSERT_TRUE(b.Mounted()) << b.Why();
  Seen first, second;
  Walk(place.Path("a"), "", 0, first);
  Walk(place.Path("b"), "", 0, second);
  EXPECT_TRUE(first.faults.empty() && second.faults.empty());
  EXPECT_EQ(first.files, second.files);
  EXPECT_EQ(first.folders, second.folders);
  std::uint64_t shared = 0;
  for (const auto& [path, kind] : first.entries) shared += second.entries.count(path);
  EXPECT_LT(shared, first.entries.size() / 10) << "another seed kept most names";
}

TEST(SyntheticShare, RefusesAShapeThatCannotBe) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree place;
  place.Folder("m");
  const std::vector<std::vector<std::string>> wrong = {
      {"--synthetic", "-5"},           {"--synthetic", "ten"},          {"--synthetic", "10", "--width", "0"},
      {"--synthetic", "10", "--name-length", "9-3"}, {"--synthetic", "10", "--name-length", "1-256"},
      {"--synthetic", "10", "/some/source"},
  };
  for (const auto& arguments : wrong) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const test::MountedShare share(arguments, place.Path("m"));
    EXPECT_FALSE(share.Mounted());
    EXPECT_NE(share.Why().find("trevik-share-stand-in: "), std::string::npos) << share.Why();
  }
}

} // namespace
} // namespace trevik
