// Tests that a walk with folders read ahead on worker threads is the walk on one thread: list, turns, cancels, failures.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "listing/recording_host.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::listing {
namespace {

using Strings = std::vector<std::string>;

// Everything of a run that anyone outside the engine can see.
struct Seen {
  Strings entries;
  Strings unreadable;
  Strings journal;  // status texts, pointer resets and turns to events, in order
};

struct WalkSetup {
  std::string pattern = "*.*";
  ListingOptions options;
  bool folderOnly = false;
  /// Set up on the host and engine before the walk (scripted actions).
  std::function<void(test::RecordingHost&, ListingEngine&)> script;
};

Seen Walk(const std::string& root, const WalkSetup& run, unsigned threads) {
  test::RecordingHost host;
  host.folderOnly = run.folderOnly;
  ListingEngine engine(host);
  if (run.script) run.script(host, engine);
  ListingOptions options = run.options;
  options.readThreads = threads;
  engine.MakeList(root, run.pattern, options);
  Seen seen{engine.Entries().ToVector(), {}, host.journal};
  for (const UnreadableFolder& f : engine.UnreadableFolders()) seen.unreadable.push_back(f.path + ": " + f.reason);
  return seen;
}

// Where two lists first part, for a message that does not print both whole.
std::string FirstDifference(const Strings& a, const Strings& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "at " + std::to_string(i) + ": [" + a[i] + "] against [" + b[i] + "]";
  if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

void ExpectSame(const Seen& one, const Seen& many) {
  EXPECT_EQ(FirstDifference(one.entries, many.entries), "") << "entries";
  EXPECT_EQ(FirstDifference(one.unreadable, many.unreadable), "") << "unreadable folders";
  EXPECT_EQ(FirstDifference(one.journal, many.journal), "") << "journal";
}

constexpr unsigned kThreadCounts[] = {2, 3, 8, 32};

TEST(ParallelWalkTest, EveryOptionGivesTheSameRunOnAnyNumberOfThreads) {
  test::TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 5});
  for (const char* pattern : {"*.*", "*.txt", "*a*", "?"}) {
    for (const bool relative : {false, true}) {
      for (const bool sort : {false, true}) {
        for (const bool folderOnly : {false, true}) {
          WalkSetup run;
          run.pattern = pattern;
          run.options.recurse = Recurse::Yes;
          run.options.relativeNames = relative;
          run.options.sortList = sort;
          run.folderOnly = folderOnly;
          SCOPED_TRACE(std::string("pattern ") + pattern + (relative ? ", relative" : "") + (sort ? ", sorted" : "") +
                       (folderOnly ? ", folders only" : ""));
          const Seen one = Walk(tree.Root(), run, 1);
          if (std::string_view(pattern) == "*.*" && !folderOnly) {
            ASSERT_GT(one.entries.size(), 1000u);
          }
          for (const unsigned threads : kThreadCounts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ExpectSame(one, Walk(tree.Root(), run, threads));
          }
        }
      }
    }
  }
}

TEST(ParallelWalkTest, ACancelAtAnyTurnStopsTheWalkAtTheSamePoint) {
  test::TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 8});
  WalkSetup plain;
  plain.options.recurse = Recurse::Yes;
  const Strings journal = Walk(tree.Root(), plain, 1).journal;
  const long turns = static_cast<long>(std::count(journal.begin(), journal.end(), "events"));
  ASSERT_GT(turns, 1500);
  for (const long at : {1L, 2L, 3L, 4L, 9L, 30L, 101L, 500L, 1400L, turns - 1, turns}) {
    SCOPED_TRACE("cancelled at turn " + std::to_string(at));
    for (const bool sort : {false, true}) {
      WalkSetup run = plain;
      run.options.sortList = sort;
      run.script = [at](test::RecordingHost& host, ListingEngine& engine) {
        host.At(at, [&engine] { engine.Cancel(); });
      };
      const Seen one = Walk(tree.Root(), run, 1);
      for (const unsigned threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ExpectSame(one, Walk(tree.Root(), run, threads));
      }
    }
  }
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

// A folder that vanishes while the walk is in the folder that holds it: the
// walk names it, as it would without workers, whether a worker had read it
// already or not. Its sub-tree is not listed.
TEST(ParallelWalkTest, FolderThatVanishesMidWalkIsNamedAndSkippedAsOnOneThread) {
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
      const std::string searchingIn = tree.Path("in/") + "*.*" + std::string(kSearchingSuffix);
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
      ExpectSame(seen[0], seen[k]);
    }
  }
}

} // namespace
} // namespace trevik::listing
