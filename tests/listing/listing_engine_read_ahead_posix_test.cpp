// Tests that a walk with folders read ahead names unreadable and vanished folders as the walk on one thread does, as POSIX makes them.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "listing/parallel_walk.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::listing {
namespace {

using namespace parallel_walk;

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
        std::string found;
        for (const unsigned threads : kThreadCounts) {
          const Seen many = Walk(tree.Root(), run, threads);
          for (const auto& [what, a, b] : {std::tuple{"entries", &one.entries, &many.entries},
                                           std::tuple{"unreadable", &one.unreadable, &many.unreadable},
                                           std::tuple{"journal", &one.journal, &many.journal}}) {
            const std::string d = FirstDifference(*a, *b);
            if (!d.empty()) found += std::to_string(threads) + " threads, " + what + " " + d + "\n";
          }
        }
        return found;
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
      run.script = [&](test::RecordingHost& host, ListingEngine&) {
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
