// Tests that a walk with folders read ahead names unreadable and vanished folders as the walk on one thread does, as POSIX makes them.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "listing/parallel_walk.h"
#include "support/deep_tree.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::listing {
namespace {

using namespace parallel_walk;

// Where two lists first part, without the entries, which can be pages long.
std::string PlaceOfDifference(const Strings& a, const Strings& b) {
  const std::string d = FirstDifference(a, b);
  return d.empty() || d.rfind("lengths", 0) == 0 ? d : d.substr(0, d.find(':'));
}

// What the walks on each of `threadCounts` show otherwise than `one`, the walk
// on one thread: a line per list that differs, as `differ` words it.
std::string DifferencesFromOneThread(const std::string& root, const WalkSetup& run, const Seen& one,
                                     std::span<const unsigned> threadCounts,
                                     std::string (*differ)(const Strings&, const Strings&)) {
  std::string found;
  for (const unsigned threads : threadCounts) {
    const Seen many = Walk(root, run, threads);
    for (const auto& [what, a, b] : {std::tuple{"entries", &one.entries, &many.entries},
                                     std::tuple{"unreadable", &one.unreadable, &many.unreadable},
                                     std::tuple{"journal", &one.journal, &many.journal}}) {
      const std::string d = differ(*a, *b);
      if (!d.empty()) found += std::to_string(threads) + " threads, " + what + " " + d + "\n";
    }
  }
  return found;
}

// Folders that cannot be opened, cannot be listed or whose entries cannot be
// examined, as a user without privileges meets them.
TEST(ParallelWalkTest, UnreadableFoldersAreNamedAtTheSameMomentOnAnyNumberOfThreads) {
  test::TempTree tree;
  const Strings folders = test::GenerateTree(tree, test::TreeShape{.seed = 13, .readOnly = false});
  tree.OpenToEveryone();
  int locked = 0;
  for (std::size_t k = 3; k < folders.size(); k += 9, ++locked) {
    static constexpr unsigned kModes[] = {0, 0300, 0600};
    tree.Mode(folders[k], kModes[locked % 3]);
  }
  ASSERT_GE(locked, 6);
  std::string why;
  const std::optional<std::string> differences = test::RunUnprivileged(
      [&]() -> std::string {
        WalkSetup run;
        run.options.recurse = Recurse::Yes;
        const Seen one = Walk(tree.Root(), run, 1);
        if (one.unreadable.size() < 4) return "only " + std::to_string(one.unreadable.size()) + " unreadable folders";
        return DifferencesFromOneThread(tree.Root(), run, one, kThreadCounts, FirstDifference);
      },
      &why);
  if (!differences) GTEST_SKIP() << why;
  EXPECT_EQ(*differences, "");
}

// Deeper than the longest path the system resolves at once, the workers open
// each folder relative to its parent and the walk on one thread opens it by
// its path: both reach every folder, so that the list, and the folder that
// cannot be read, are the same for every number of threads.
TEST(ParallelWalkTest, TreeDeeperThanTheLongestPathIsListedAlikeOnAnyNumberOfThreads) {
  test::TempTree tree;
  tree.OpenToEveryone();
  constexpr std::size_t kLevels = 300;
  constexpr std::size_t kLocked = 290;
  test::DeepTree deep(tree.Root(), kLevels);
  ASSERT_GE(deep.FolderPath(kLocked).size(), static_cast<std::size_t>(PATH_MAX) + 1000);
  // Write alone: still a plain folder, not listed itself, but not to be read.
  deep.Mode(kLocked, 0200);
  Strings expected;
  for (std::size_t level = 1; level < kLocked; ++level) expected.push_back(deep.FilePath(level));
  const Strings unreadable{deep.FolderPath(kLocked) + ": " + std::strerror(EACCES)};
  std::string why;
  const std::optional<std::string> differences = test::RunUnprivileged(
      [&]() -> std::string {
        WalkSetup run;
        run.options.recurse = Recurse::Yes;
        const Seen one = Walk(tree.Root(), run, 1);
        std::string found;
        if (const std::string d = PlaceOfDifference(expected, one.entries); !d.empty())
          found += "1 thread, entries " + d + "\n";
        if (const std::string d = PlaceOfDifference(unreadable, one.unreadable); !d.empty())
          found += "1 thread, unreadable " + d + "\n";
        // 0 is the default: one per core, more while the reads wait.
        const unsigned threadCounts[] = {0, 2, 64};
        return found + DifferencesFromOneThread(tree.Root(), run, one, threadCounts, PlaceOfDifference);
      },
      &why);
  if (!differences) GTEST_SKIP() << why;
  EXPECT_EQ(*differences, "");
}

// A folder that vanishes while the walk is in the folder that holds it: on
// one thread the walk names it and lists nothing of its sub-tree; with
// workers, what a worker had read before is listed as it was read, and what
// it had not is named as on one thread. Either way nothing else changes.
TEST(ParallelWalkTest, FolderThatVanishesMidWalkIsNamedOrListedAsReadAndNothingElseChanges) {
  struct Case {
    const char* name;
    std::function<void(test::TempTree&)> change;
  };
  const Case cases[] = {
      {"removed", [](test::TempTree& t) { std::filesystem::remove_all(t.Path("in/gone")); }},
      {"replaced by a file",
       [](test::TempTree& t) {
         std::filesystem::remove_all(t.Path("in/gone"));
         t.File("in/gone");
       }},
      {"both sub-folders removed",
       [](test::TempTree& t) {
         std::filesystem::remove_all(t.Path("in/gone"));
         std::filesystem::remove_all(t.Path("in/also"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Seen> seen;
    for (const unsigned threads : {1u, 2u, 8u}) {
      test::TempTree tree;
      tree.File("before/a.txt");
      tree.File("in/first.txt");
      tree.File("in/gone/inside.txt");
      tree.File("in/gone/deeper/more.txt");
      tree.File("in/also/x.txt");
      tree.File("in/stays/kept.txt");
      tree.File("after/z.txt");
      const std::string searchingIn = tree.Path("in/") + "*.*" + std::string(test::kSearchingSuffix);
      WalkSetup run;
      run.options.recurse = Recurse::Yes;
      run.options.relativeNames = true;
      // The change comes at the turn before the first descent from "in/":
      // after its turn as a folder and those of its six entries (".", "..",
      // first.txt and the three sub-folders), so once the walk has read and
      // examined all of them, and before it enters any.
      run.script = [&](test::RecordingHost& host, std::stop_source&) {
        host.onEveryEvent = [&host, &tree, &c, &searchingIn, turnsIn = 0]() mutable {
          if (host.status == searchingIn && ++turnsIn == 8) c.change(tree);
        };
      };
      Seen s = Walk(tree.Root(), run, threads);
      // Each tree has its own root: the names past it are compared.
      for (std::string& u : s.unreadable) u.erase(0, tree.Root().size());
      for (std::string& line : s.journal)
        if (const std::size_t at = line.find(tree.Root()); at != std::string::npos) line.erase(at, tree.Root().size());
      seen.push_back(std::move(s));
    }
    ASSERT_FALSE(seen[0].unreadable.empty());
    EXPECT_EQ(seen[0].unreadable[0].rfind("in/", 0), 0u) << seen[0].unreadable[0];
    for (const std::string& entry : seen[0].entries) EXPECT_EQ(entry.find("inside.txt"), std::string::npos) << entry;
    EXPECT_NE(std::find(seen[0].entries.begin(), seen[0].entries.end(), "in/stays/kept.txt"), seen[0].entries.end());
    EXPECT_NE(std::find(seen[0].entries.begin(), seen[0].entries.end(), "after/z.txt"), seen[0].entries.end());
    for (std::size_t k = 1; k < seen.size(); ++k) {
      SCOPED_TRACE(k == 1 ? "2 threads" : "8 threads");
      // Every entry on one thread is there, in its order, and every other
      // one is of the sub-trees that vanished.
      std::size_t next = 0;
      for (const std::string& entry : seen[k].entries) {
        if (next < seen[0].entries.size() && entry == seen[0].entries[next]) {
          ++next;
          continue;
        }
        EXPECT_TRUE(entry.rfind("in/gone/", 0) == 0 || entry.rfind("in/also/", 0) == 0) << entry;
      }
      EXPECT_EQ(next, seen[0].entries.size());
      for (const std::string& u : seen[k].unreadable)
        EXPECT_TRUE(u.rfind("in/gone/", 0) == 0 || u.rfind("in/also/", 0) == 0) << u;
    }
  }
}

} // namespace
} // namespace trevik::listing
