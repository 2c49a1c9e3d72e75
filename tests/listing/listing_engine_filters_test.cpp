// Tests of the listing engine's several patterns, excludes, depth limit and several targets.
#include "listing/listing_engine.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;
using test::Native;

// Each path goes through Native(), so the cases can be written with "/" and still compare equal to
// the relative names the engine lists.
Strings NativeAll(std::initializer_list<const char*> paths) {
  Strings out;
  for (const char* p : paths) out.push_back(Native(p));
  return out;
}

// Each case walks the same tree twice, with one read thread and with four, and must give the same
// entries both times.
TEST_F(EngineTest, PatternsExcludesAndDepthDecideWhatIsListedAndEnteredWithAndWithoutReadAhead) {
  for (const char* f : {"a.txt", "b.log", "c.TXT", "skip.txt", "keep/k.txt", "keep/deep/d.txt",
                        "keep/deep/deeper/e.txt", "node_modules/m.txt", "Build/x.log"})
    tree.File(f);
  struct Case {
    const char* name;
    // Added to "*.txt", which is a pattern of every case; `expected` therefore holds the .txt
    // files too unless an exclude or the depth drops them.
    Strings more;
    Strings excludes;
    // No value means no limit; 0 keeps to the target's own files, and each further level lets the
    // walk one folder deeper.
    std::optional<std::size_t> depth;
    Strings expected;
  };
  const Strings allTxt = NativeAll({"a.txt", "c.TXT", "skip.txt", "keep/k.txt", "keep/deep/d.txt",
                                    "keep/deep/deeper/e.txt", "node_modules/m.txt"});
  Strings txtAndLog = allTxt;
  txtAndLog.push_back("b.log");
  txtAndLog.push_back(Native("Build/x.log"));
  // In the case-ignoring exclude, "*.TXT" drops all seven .txt files and "BUILD" keeps the walk
  // out of Build, so of the nine files only b.log is left. At depth 2, keep/deep/d.txt lies two
  // folders down and is listed, while keep/deep/deeper/e.txt lies three down and is not.
  const Case cases[] = {
      {"one pattern", {}, {}, std::nullopt, allTxt},
      {"any of two patterns", {"*.log"}, {}, std::nullopt, txtAndLog},
      {"the same pattern twice lists once", {"*.txt"}, {}, std::nullopt, allTxt},
      {"excluded names and folders",
       {},
       {"skip*", "node_modules"},
       std::nullopt,
       NativeAll({"a.txt", "c.TXT", "keep/k.txt", "keep/deep/d.txt", "keep/deep/deeper/e.txt"})},
      {"an exclude ignores case as patterns do", {"*.log"}, {"BUILD", "*.TXT"}, std::nullopt, {"b.log"}},
      {"an excluded folder deep down is not entered",
       {},
       {"deep"},
       std::nullopt,
       NativeAll({"a.txt", "c.TXT", "skip.txt", "keep/k.txt", "node_modules/m.txt"})},
      {"depth 0 is the target alone", {}, {}, 0, NativeAll({"a.txt", "c.TXT", "skip.txt"})},
      {"depth 1", {}, {}, 1, NativeAll({"a.txt", "c.TXT", "skip.txt", "keep/k.txt", "node_modules/m.txt"})},
      {"depth 2 with an exclude",
       {},
       {"node_modules"},
       2,
       NativeAll({"a.txt", "c.TXT", "skip.txt", "keep/k.txt", "keep/deep/d.txt"})},
  };
  options.relativeNames = true;
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      Strings patterns{"*.txt"};
      patterns.insert(patterns.end(), c.more.begin(), c.more.end());
      // `options` belongs to the fixture and lasts from one run to the next, so all that a case
      // varies is assigned each time, empty values included; otherwise one case's excludes or
      // depth would still hold in the next.
      options.excludes = c.excludes;
      options.maxDepth = c.depth;
      options.readThreads = threads;
      const Strings list = RunMatching(patterns);
      // The order is left open, but the number of times a name occurs is not: a file listed twice
      // because two patterns match it fails here.
      EXPECT_THAT(list, UnorderedElementsAreArray(c.expected)) << Join(list);
      EXPECT_TRUE(engine.UnreadableFolders().empty());
    }
  }
}

TEST_F(EngineTest, StatusLineNamesEveryPattern) {
  tree.File("a.txt");
  RunMatching({"*.txt", "*.log", "x?"}, Recurse::No);
  // Exactly one status is expected, as without recursion the target is the only folder walked; the
  // patterns stand in it in the order given, a space between them.
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.txt *.log x?")));
  EXPECT_EQ(engine.CurrentFolder(), tree.Root());
}

TEST_F(EngineTest, ExcludedFolderIsNeitherListedNorRecordedNorRead) {
  tree.File("open/a.txt");
  tree.File("closed/b.txt");
  // With no permissions, an attempt to read the folder would fail for an ordinary user and put it
  // among the unreadable ones.
  tree.Mode("closed", 0);
  host.folderOnly = true;
  options.excludes = {"closed"};
  // Under "*" the target records itself for its "." and "open"; "closed" is
  // never read, so it cannot be named as unreadable.
  EXPECT_THAT(Run("*"), ElementsAre(tree.Root(), tree.Path("open/")));
  EXPECT_TRUE(engine.UnreadableFolders().empty());
}

class SeveralRootsTest : public EngineTest {
protected:
  // Unlike RunMatching(), this takes the roots from the test and does not renew the stop, so a run
  // after a cancelled one would start with its stop already requested.
  Strings RunRoots(const Strings& roots, std::string_view pattern = "*.txt") {
    options.recurse = Recurse::Yes;
    const Strings patterns{std::string(pattern)};
    engine.Walk(roots, patterns, options);
    engine.AssembleList(host.Kind());
    return List();
  }
};

TEST_F(SeveralRootsTest, RootsAreListedInTurnEachRelativeToItself) {
  tree.File("one/b.txt");
  tree.File("one/sub/a.txt");
  tree.File("two/a.txt");
  // Given against the order of their names, so that a list in name order would not pass for one in
  // the order given.
  const Strings roots{tree.Path("two/"), tree.Path("one/")};
  EXPECT_THAT(RunRoots(roots), ElementsAre(tree.Path("two/a.txt"), tree.Path("one/b.txt"), tree.Path("one/sub/a.txt")));
  options.relativeNames = true;
  EXPECT_THAT(RunRoots(roots), ElementsAre("a.txt", "b.txt", Native("sub/a.txt")));
}

TEST_F(SeveralRootsTest, SortingSortsEachRootsPartAndKeepsTheRootsOrder) {
  tree.File("one/c.txt");
  tree.File("one/A.txt");
  tree.File("two/b.txt");
  tree.File("two/a.txt");
  tree.File("two/B/x.txt");
  const Strings roots{tree.Path("two/"), tree.Path("one/")};
  options.relativeNames = true;
  options.sortList = true;
  // One sort over both roots would put A.txt of one/ before b.txt of two/; here it comes after
  // everything from two/.
  EXPECT_THAT(RunRoots(roots), ElementsAre("a.txt", "b.txt", Native("B/x.txt"), "A.txt", "c.txt"));
  EXPECT_EQ(engine.SortBox().Count(), 0u);

  // Relative names are still on, yet a folder list holds full paths.
  host.folderOnly = true;
  EXPECT_THAT(RunRoots(roots, "*"), ElementsAre(tree.Path("two/"), tree.Path("two/B/"), tree.Path("one/")));
}

TEST_F(SeveralRootsTest, CancelStopsTheWalkAndLeavesTheLaterRootsUnwalked) {
  tree.File("one/a.txt");
  tree.File("one/b.txt");
  tree.File("two/c.txt");
  // Turns: one/'s folder, its first entry (cancelled there).
  CancelAt(2);
  const Strings list = RunRoots({tree.Path("one/"), tree.Path("two/")});
  EXPECT_TRUE(list.empty()) << Join(list);
  // A status holds the path of the folder being searched, so one with two/ in it would show that
  // the walk went on to the second root.
  for (const std::string& status : host.statusLog) EXPECT_EQ(status.find(tree.Path("two/")), std::string::npos);
  EXPECT_TRUE(engine.Cancelled());
}

TEST_F(SeveralRootsTest, UnreadableRootIsNamedAndTheNextIsStillWalked) {
  tree.File("two/c.txt");
  const Strings list = RunRoots({tree.Path("missing/"), tree.Path("two/")});
  EXPECT_THAT(list, ElementsAre(tree.Path("two/c.txt")));
  // Asserted, not expected, because the next line reads the first element.
  ASSERT_EQ(engine.UnreadableFolders().size(), 1u);
  EXPECT_EQ(engine.UnreadableFolders()[0].path, tree.Path("missing/"));
}

} // namespace
} // namespace trevik::listing
