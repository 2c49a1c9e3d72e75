// Tests of the listing engine on real temporary folder trees.
#include "listing/listing_engine.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "listing/recording_host.h"
#include "base/false_warnings.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using test::Native;

TEST_F(EngineTest, WalkIsPreOrderWithEachFoldersOwnEntriesFirstInFullAndRelativeForm) {
  tree.File("r1.txt");
  tree.File("r2.txt");
  tree.File("A/a.txt");
  tree.File("A/deep/ad.txt");
  tree.File("B/b.txt");
  struct Case {
    const char* name;
    bool relative;
    std::string head;
  };
  for (const Case& c : {Case{"full", false, tree.Root()}, Case{"relative", true, ""}}) {
    SCOPED_TRACE(c.name);
    options.relativeNames = c.relative;
    const Strings list = Run();
    ASSERT_EQ(list.size(), 5u) << Join(list);
    EXPECT_THAT(Slice(list, 0, 2), UnorderedElementsAre(c.head + "r1.txt", c.head + "r2.txt"));
    // The order of A and B is the file system's; each sub-tree is whole.
    const Strings aFirst{c.head + Native("A/a.txt"), c.head + Native("A/deep/ad.txt"), c.head + Native("B/b.txt")};
    const Strings bFirst{c.head + Native("B/b.txt"), c.head + Native("A/a.txt"), c.head + Native("A/deep/ad.txt")};
    const Strings rest = Slice(list, 2, 5);
    EXPECT_TRUE(rest == aFirst || rest == bFirst) << Join(rest);
  }
}

TEST_F(EngineTest, PatternThatMatchesNoSubFolderStillDescends) {
  tree.File("a.txt");
  tree.File("sub/b.txt");
  tree.File("sub/c.dat");
  tree.File("sub/deeper/d.TXT");
  options.relativeNames = true;
  EXPECT_THAT(Run("*.txt"), ElementsAre("a.txt", Native("sub/b.txt"), Native("sub/deeper/d.TXT")));
}

TEST_F(EngineTest, RecursionOffListsAndRecordsOnlyTheTargetFolder) {
  tree.File("a.txt");
  tree.File("sub/b.txt");
  EXPECT_THAT(Run("*.*", Recurse::No), ElementsAre(tree.Root() + "a.txt"));
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.*")));

  host.folderOnly = true;
  EXPECT_THAT(Run("*.*", Recurse::No), ElementsAre(tree.Root()));
}

TEST_F(EngineTest, FolderOnlyListsEachFolderWithAPlainFolderEntryOnceInWalkOrder) {
  tree.File("A/deep/f.txt");
  tree.File("B/g.txt");
  tree.File("top.txt");
  host.folderOnly = true;
  // Under "*.*" every folder of mode 0755 has its own "." entry of word 16,
  // besides ".." and its plain sub-folders: several per folder, one record.
  const Strings list = Run();
  const std::string& root = tree.Root();
  const Strings aFirst{root, tree.Path("A/"), tree.Path("A/deep/"), tree.Path("B/")};
  const Strings bFirst{root, tree.Path("B/"), tree.Path("A/"), tree.Path("A/deep/")};
  EXPECT_TRUE(list == aFirst || list == bFirst) << Join(list);
  EXPECT_EQ(engine.Entries().size(), 4u);
}

// A hidden folder is a dot-named one here: listed by its name, never entered.
TEST_F(EngineTest, DotNamedFoldersAreListedButNeverEntered) {
  tree.File(".cache/inside.txt");
  tree.File(".cache/deeper/x.txt");
  tree.File("a.txt");
  EXPECT_THAT(Run(), UnorderedElementsAre(tree.Root() + ".cache", tree.Root() + "a.txt"));
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.*")));
}

// Each dot-named folder left out is counted, however deep, but only where the
// walk would otherwise have gone in: not past the depth, not an excluded one,
// not without recursion; "." and ".." are never such folders.
TEST_F(EngineTest, DotNamedFoldersLeftOutAreCountedAndEnteredWhenAsked) {
  tree.File(".cache/inside.txt");
  tree.File(".cache/.deeper/x.txt");
  tree.File("sub/.git/config");
  tree.File("sub/deep/.config/y.txt");
  tree.File(".notes.txt");
  tree.File("a.txt");
  struct Case {
    const char* name;
    Recurse recurse;
    bool enters;
    std::optional<std::size_t> maxDepth;
    std::vector<std::string> excludes;
    std::size_t notEntered;
    std::vector<std::string> listed;
  };
  // A dot-named folder is hidden, so listed like a file; "sub" and "deep" are
  // plain folders, never listed.
  const std::vector<std::string> top = {".cache", ".notes.txt", "a.txt"};
  const Case cases[] = {
      {"left out", Recurse::Yes, false, std::nullopt, {}, 3, {".cache", ".notes.txt", "a.txt", "sub/.git", "sub/deep/.config"}},
      {"entered", Recurse::Yes, true, std::nullopt, {}, 0,
       {".cache", ".cache/.deeper", ".cache/.deeper/x.txt", ".cache/inside.txt", ".notes.txt", "a.txt", "sub/.git",
        "sub/.git/config", "sub/deep/.config", "sub/deep/.config/y.txt"}},
      // sub/.git lies past the depth: the depth leaves it out, not its dot.
      {"one level down", Recurse::Yes, false, 1, {}, 1, {".cache", ".notes.txt", "a.txt", "sub/.git"}},
      {"excluded", Recurse::Yes, false, std::nullopt, {".git"}, 2, {".cache", ".notes.txt", "a.txt", "sub/deep/.config"}},
      {"no recursion", Recurse::No, false, std::nullopt, {}, 0, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options.relativeNames = true;
    options.entersDotFolders = c.enters;
    options.maxDepth = c.maxDepth;
    options.excludes = c.excludes;
    Strings listed = Run("*.*", c.recurse);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected;
    for (const std::string& name : c.listed) expected.push_back(Native(name));
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(engine.DotFoldersNotEntered(), c.notEntered);
  }
}

TEST_F(EngineTest, FolderOnlyBoxIsReadAfterTheWalk) {
  tree.File("a.txt");
  tree.File("sub/b.txt");
  struct Case {
    const char* name;
    bool before;
    bool during;
    Strings expected;
  };
  const std::string& root = tree.Root();
  const Case cases[] = {
      {"switched on", false, true, {root, tree.Path("sub/")}},
      {"switched off", true, false, {root + "a.txt", tree.Path("sub/b.txt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.folderOnly = c.before;
    // A turn in the middle of the walk, at the target folder's first entry.
    host.actions.clear();
    host.eventCalls = 0;
    host.At(2, [&] { host.folderOnly = c.during; });
    EXPECT_EQ(Run(), c.expected);
  }
}

TEST_F(EngineTest, SortedEntriesFollowTheCaseBlindCollationAndLeaveTheBoxEmpty) {
  tree.File("c.txt");
  tree.File("B.txt");
  tree.File("a.txt");
  tree.File("D/e.txt");
  options.relativeNames = true;
  options.sortList = true;
  // Byte order would put "B.txt" and "D/e.txt" first.
  EXPECT_THAT(Run("*.txt"), ElementsAre("a.txt", "B.txt", "c.txt", Native("D/e.txt")));
  EXPECT_EQ(host.status, kSortingStatus);
  EXPECT_EQ(engine.SortBox().Count(), 0u);
}

TEST_F(EngineTest, FolderOnlyWithSortingSortsTheFolderList) {
  tree.File("c/x.txt");
  tree.File("B/x.txt");
  tree.File("a/x.txt");
  tree.File("z.txt");
  host.folderOnly = true;
  options.sortList = true;
  const std::string& root = tree.Root();
  EXPECT_THAT(Run(), ElementsAre(root, tree.Path("a/"), tree.Path("B/"), tree.Path("c/")));
  EXPECT_EQ(host.status, kSortingStatus);
  EXPECT_EQ(engine.SortBox().Count(), 0u);
}

// One turn per visited folder (right after its searching text), one per
// matching entry and one before each descent; nothing else.
TEST_F(EngineTest, StatusTextsAndTurnsToEventsComeAtExactlyTheirPoints) {
  tree.File("f1.txt");
  tree.File("f2.dat");
  tree.File("sub/g.txt");
  const std::string root = tree.Root();
  const std::string sub = tree.Path("sub/");
  const std::string E = "events";
  struct Case {
    std::string pattern;
    bool sort;
    Strings journal;
  };
  const std::string sr = "status:";
  const Case cases[] = {
      {"*.txt", false, {sr + Searching(root, "*.txt"), E, E, E, sr + Searching(sub, "*.txt"), E, E}},
      {"*.TXT", false, {sr + Searching(root, "*.TXT"), E, E, E, sr + Searching(sub, "*.TXT"), E, E}},
      // ".", "..", f1.txt, f2.dat, sub; then ".", "..", g.txt.
      {"*.*", false, {sr + Searching(root, "*.*"), E, E, E, E, E, E, E, sr + Searching(sub, "*.*"), E, E, E, E}},
      {"none", false, {sr + Searching(root, "none"), E, E, sr + Searching(sub, "none"), E}},
      {"*.txt", true,
       {sr + Searching(root, "*.txt"), E, E, E, sr + Searching(sub, "*.txt"), E, E, sr + std::string(kSortingStatus)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + (c.sort ? " sorted" : ""));
    host.journal.clear();
    options.sortList = c.sort;
    Run(c.pattern);
    EXPECT_EQ(host.journal, c.journal);
  }
}

// Turns: 1 the target folder, 2 and 3 its entries, 4 the descent, 5 the
// sub-folder, 6 its entry. A cancel stops before the next entry or descent,
// and what was collected is neither sorted nor kept.
TEST_F(EngineTest, CancelDuringASortedWalkStopsAtTheNextTestAndSortsNothing) {
  tree.File("B.txt");
  tree.File("a.txt");
  tree.File("sub/c.txt");
  const std::string& root = tree.Root();
  const std::string a = root + "a.txt", b = root + "B.txt", c = tree.Path("sub/c.txt");
  struct Case {
    long cancelAt;
    long turns;
    bool subSearched;
  };
  const Case cases[] = {
      {1, 1, false},
      {2, 3, false},  // the entry in hand is dropped; the descent's turn sees the cancel
      {3, 4, false},
      {4, 4, false},
      {5, 5, true},
      {6, 6, true},
      {0, 6, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("cancel at turn " + std::to_string(k.cancelAt));
    host.actions.clear();
    host.eventCalls = 0;
    host.statusLog.clear();
    if (k.cancelAt > 0) CancelAt(k.cancelAt);
    options.sortList = true;
    const Strings list = Run("*.txt");
    EXPECT_EQ(host.eventCalls, k.turns);
    // A stopped run's list is never written: it is dropped, not sorted.
    EXPECT_EQ(list, k.cancelAt > 0 ? Strings() : (Strings{a, b, c})) << Join(list);
    EXPECT_EQ(host.status == kSortingStatus, k.cancelAt == 0) << host.status;
    const bool subSearched =
        std::find(host.statusLog.begin(), host.statusLog.end(), Searching(tree.Path("sub/"), "*.txt")) !=
        host.statusLog.end();
    EXPECT_EQ(subSearched, k.subSearched);
    EXPECT_EQ(engine.Cancelled(), k.cancelAt > 0);
    // Read back whole when sorted; left for the next walk when stopped.
    if (k.cancelAt == 0) {
      EXPECT_EQ(engine.SortBox().Count(), 0u);
    }
  }
}

// The sub-folders of a folder are all known before its first descent, even
// when the cancel came before the read reached them: the turn that precedes
// the first descent still comes, and sees the cancel. Many files make it
// likely that the sub-folder is read after the entry that gets the cancel.
TEST_F(EngineTest, CancelDuringAFoldersEntriesStillGivesTheTurnBeforeItsFirstDescent) {
  TREVIK_FALSE_RESTRICT_BEGIN
  for (int i = 0; i < 50; ++i) tree.File("f" + std::to_string(i) + ".txt");
  TREVIK_FALSE_RESTRICT_END
  tree.File("sub/g.txt");
  CancelAt(2);
  EXPECT_THAT(Run("*.txt"), ElementsAre());
  EXPECT_EQ(host.eventCalls, 3);
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.txt")));
}

TEST_F(EngineTest, CancelInAFolderWithoutSubFoldersGivesNoFurtherTurn) {
  tree.File("a.txt");
  tree.File("b.txt");
  CancelAt(2);
  EXPECT_THAT(Run("*.txt"), ElementsAre());
  EXPECT_EQ(host.eventCalls, 2);
}

TEST_F(EngineTest, NextRunStartsFromAFreshState) {
  test::TempTree other;
  tree.File("x/a.txt");
  other.File("b.txt");
  host.folderOnly = true;
  options.recurse = Recurse::Yes;
  test::MakeList(engine, host, tree.Path("missing/"), "*.*", options);
  ASSERT_EQ(engine.UnreadableFolders().size(), 1u);
  ASSERT_EQ(Run().size(), 2u);

  CancelAt(host.eventCalls + 1);
  host.folderOnly = false;
  test::MakeList(engine, host, other.Root(), "*.*", options);
  EXPECT_TRUE(engine.Cancelled());
  EXPECT_TRUE(engine.Entries().empty());

  // Nothing of the runs before shows: not the cancel (the next run has a
  // stop of its own), not the recorded folders, not the unreadable folder,
  // not the longer root.
  stop = std::stop_source();
  options.stop = stop.get_token();
  options.relativeNames = true;
  test::MakeList(engine, host, other.Root(), "*.*", options);
  EXPECT_FALSE(engine.Cancelled());
  EXPECT_THAT(List(), ElementsAre("b.txt"));
  EXPECT_TRUE(engine.UnreadableFolders().empty());
  host.folderOnly = true;
  test::MakeList(engine, host, other.Root(), "*.*", options);
  EXPECT_THAT(List(), ElementsAre(other.Root()));
}

// What a front end is told of where a run stood, for a message when memory
// runs out: the folder being read, the sort, nothing once it returned.
TEST_F(EngineTest, StepAndCurrentFolderSayWhereTheRunStands) {
  tree.File("a.txt");
  tree.File("sub/b.txt");
  options.sortList = true;
  std::vector<std::pair<EngineStep, std::string>> seen;
  host.onEveryEvent = [&] { seen.emplace_back(engine.Step(), std::string(engine.CurrentFolder())); };
  host.onStatus = [&] {
    if (host.status == kSortingStatus) seen.emplace_back(engine.Step(), "");
  };
  EXPECT_EQ(engine.Step(), EngineStep::Idle);
  EXPECT_EQ(engine.CurrentFolder(), "");
  Run("*.txt");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(EngineStep::Walking, tree.Root()));
  EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(EngineStep::Walking, tree.Path("sub/"))), seen.end());
  EXPECT_EQ(seen.back(), std::make_pair(EngineStep::Sorting, std::string()));
  EXPECT_EQ(engine.Step(), EngineStep::Idle);
}

// Memory that runs out in the host's turn leaves the walk where it was, and
// Release() frees what it had collected.
TEST_F(EngineTest, RunningOutOfMemoryLeavesTheWalkWhereItStoodForReleaseToFree) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    test::TempTree local;
    local.File("a.txt");
    local.File("sub/b.txt");
    local.File("sub/c.txt");
    test::RecordingHost failing;
    ListingEngine walk(failing, test::kRootSort);
    // Turns: the root, a.txt, the descent, sub/ itself, its first entry, then
    // its second, before which the first has been collected.
    failing.onEveryEvent = [&] {
      if (failing.eventCalls == 6) throw std::bad_alloc();
    };
    ListingOptions run;
    run.recurse = Recurse::Yes;
    run.sortList = sorted;
    EXPECT_THROW(test::MakeList(walk, failing, local.Root(), "*.txt", run), std::bad_alloc);
    EXPECT_EQ(walk.Step(), EngineStep::Walking);
    EXPECT_EQ(walk.CurrentFolder(), local.Path("sub/"));
    EXPECT_EQ(walk.Entries().size() + walk.SortBox().Count(), 2u);  // a.txt and one of sub/
    walk.Release();
    EXPECT_EQ(walk.Entries().size(), 0u);
    EXPECT_EQ(walk.SortBox().Count(), 0u);
  }
}

TEST_F(EngineTest, UnopenableFolderYieldsNothingAndIsNamed) {
  const std::string missing = tree.Path("missing/");
  options.recurse = Recurse::Yes;
  test::MakeList(engine, host, missing, "*.*", options);
  EXPECT_THAT(List(), ElementsAre());
  ASSERT_EQ(engine.UnreadableFolders().size(), 1u);
  EXPECT_EQ(engine.UnreadableFolders()[0].path, missing);
  EXPECT_FALSE(engine.UnreadableFolders()[0].reason.empty());
  EXPECT_THAT(host.journal, ElementsAre("status:" + Searching(missing, "*.*"), "events"));
}

} // namespace
} // namespace trevik::listing
