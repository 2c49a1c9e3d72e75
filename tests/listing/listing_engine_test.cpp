// Tests of the listing engine on real temporary folder trees.
#include "listing/listing_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "listing/recording_host.h"
#include "platform/false_warnings.h"
#include "support/encodings.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::listing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;

std::string Searching(const std::string& path, std::string_view pattern) {
  return path + std::string(pattern) + std::string(kSearchingSuffix);
}

Strings Slice(const Strings& list, std::size_t from, std::size_t to) {
  return Strings(list.begin() + static_cast<std::ptrdiff_t>(from), list.begin() + static_cast<std::ptrdiff_t>(to));
}

std::string Join(const Strings& list) {
  std::string out;
  for (const std::string& s : list) out += "[" + s + "]";
  return out;
}

// Creates many empty files or folders quickly; the trees of the limit tests
// are too big for one std::filesystem call per entry to stay cheap.
void MakeEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

class EngineTest : public ::testing::Test {
protected:
  Strings List() { return engine.Entries().ToVector(); }
  Strings Run(std::string_view pattern = "*.*", Recurse recurse = Recurse::Yes) {
    options.recurse = recurse;
    engine.MakeList(tree.Root(), pattern, options);
    return List();
  }
  void CancelAt(long n) {
    host.At(n, [this] { engine.Cancel(); });
  }

  ListingOptions options;
  test::TempTree tree;
  test::RecordingHost host;
  ListingEngine engine{host};
};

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
    const Strings aFirst{c.head + "A/a.txt", c.head + "A/deep/ad.txt", c.head + "B/b.txt"};
    const Strings bFirst{c.head + "B/b.txt", c.head + "A/a.txt", c.head + "A/deep/ad.txt"};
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
  EXPECT_THAT(Run("*.txt"), ElementsAre("a.txt", "sub/b.txt", "sub/deeper/d.TXT"));
}

// Names from the file system are in the system code page already: every one
// reaches the list as the bytes on disk, in any locale, sorted or not.
TEST_F(EngineTest, NamesReachTheListByteForByteInEveryLocale) {
  const Strings& names = test::NamesInManyEncodings();
  const std::string& folder = test::kEucJpFolder;
  for (const std::string& name : names) tree.File(name);
  for (const std::string& name : names) tree.File(folder + "/" + name);
  Strings expected;
  for (const std::string& name : names) {
    expected.push_back(name);
    expected.push_back(folder + "/" + name);
  }
  for (const test::TestLocale& locale : test::LocalesOfManyCodePages()) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(locale.Name() + (sorted ? ", sorted" : ""));
      test::TempTree scratch;
      test::LocaleGuard guard;
      std::string why;
      ASSERT_TRUE(test::TakeLocale(guard, scratch, locale, &why)) << why;
      options.relativeNames = true;
      options.sortList = sorted;
      host.statusParts.clear();
      EXPECT_THAT(Run(), ::testing::UnorderedElementsAreArray(expected));
      // The folder and the pattern are names; only the suffix is the program's words.
      ASSERT_FALSE(host.statusParts.empty());
      EXPECT_EQ(host.statusParts[0], std::make_pair(tree.Root() + "*.*", std::string(kSearchingSuffix)));
      EXPECT_NE(std::find(host.statusParts.begin(), host.statusParts.end(),
                          std::make_pair(tree.Root() + folder + "/*.*", std::string(kSearchingSuffix))),
                host.statusParts.end());
    }
  }
}

TEST_F(EngineTest, RecursionOffListsAndRecordsOnlyTheTargetFolder) {
  tree.File("a.txt");
  tree.File("sub/b.txt");
  EXPECT_THAT(Run("*.*", Recurse::No), ElementsAre(tree.Root() + "a.txt"));
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.*")));

  host.folderOnly = true;
  EXPECT_THAT(Run("*.*", Recurse::No), ElementsAre(tree.Root()));
}

// Only an attribute word of exactly 16 keeps an entry out of the list and
// records its folder; every other folder word is listed like a file.
TEST_F(EngineTest, OnlyThePlainFolderWordIsLeftOutAndRecorded) {
  tree.Folder("plain.txt");
  tree.Folder("ro.txt");
  tree.Mode("ro.txt", 0555);
  tree.Folder(".hid.txt");
  tree.File("file.txt");
  tree.Link("link.txt", "plain.txt");
  const std::string& root = tree.Root();
  EXPECT_THAT(Run("*.txt", Recurse::No),
              UnorderedElementsAre(root + "ro.txt", root + ".hid.txt", root + "file.txt", root + "link.txt"));

  // Recorded once, by its one plain folder entry "plain.txt".
  host.folderOnly = true;
  EXPECT_THAT(Run("*.txt", Recurse::No), ElementsAre(root));
}

TEST_F(EngineTest, FolderWithoutAPlainFolderEntryIsNotRecorded) {
  tree.Folder("ro.txt");
  tree.Mode("ro.txt", 0555);
  tree.File("file.txt");
  host.folderOnly = true;
  EXPECT_THAT(Run("*.txt"), ElementsAre());
  EXPECT_TRUE(engine.Entries().empty());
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
  const Strings aFirst{root, root + "A/", root + "A/deep/", root + "B/"};
  const Strings bFirst{root, root + "B/", root + "A/", root + "A/deep/"};
  EXPECT_TRUE(list == aFirst || list == bFirst) << Join(list);
  EXPECT_EQ(engine.Entries().size(), 4u);
}

// "." and ".." carry the words of the folder and of its parent: in a folder
// of mode 0555 they are listed like files, and the folder is still entered.
TEST_F(EngineTest, ReadOnlyFolderIsListedAsAnEntryAndEnteredWithItsDotEntries) {
  tree.File("ro/f.txt");
  tree.File("ro/sub/g.txt");
  tree.Mode("ro", 0555);
  options.relativeNames = true;
  const Strings list = Run();
  ASSERT_EQ(list.size(), 5u) << Join(list);
  EXPECT_EQ(list[0], "ro");
  EXPECT_THAT(Slice(list, 1, 3), UnorderedElementsAre("ro/.", "ro/f.txt"));
  EXPECT_THAT(Slice(list, 3, 5), UnorderedElementsAre("ro/sub/..", "ro/sub/g.txt"));
}

// The ".." of a folder reached through a link is the parent where the link
// leads, not the folder that holds the link.
TEST_F(EngineTest, DotDotOfAFolderReachedThroughALinkIsItsRealParent) {
  test::TempTree outside;
  outside.File("ropar/child/f.txt");
  outside.Mode("ropar", 0555);
  tree.Link("far", outside.Path("ropar/child"));
  options.relativeNames = true;
  const Strings list = Run();
  // The link itself (16 + 1024), then the linked folder's entries: its ".."
  // is read-only (17) and so listed, its "." is a plain folder and is not.
  EXPECT_THAT(list, UnorderedElementsAre("far", "far/..", "far/f.txt")) << Join(list);
}

// A hidden folder is a dot-named one here: listed by its name, never entered.
TEST_F(EngineTest, DotNamedFoldersAreListedButNeverEntered) {
  tree.File(".cache/inside.txt");
  tree.File(".cache/deeper/x.txt");
  tree.File("a.txt");
  EXPECT_THAT(Run(), UnorderedElementsAre(tree.Root() + ".cache", tree.Root() + "a.txt"));
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.*")));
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
      {"switched on", false, true, {root, root + "sub/"}},
      {"switched off", true, false, {root + "a.txt", root + "sub/b.txt"}},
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
  EXPECT_THAT(Run("*.txt"), ElementsAre("a.txt", "B.txt", "c.txt", "D/e.txt"));
  EXPECT_EQ(host.status, kSortingStatus);
  EXPECT_EQ(host.sortBox.Count(), 0u);
}

TEST_F(EngineTest, FolderOnlyWithSortingSortsTheFolderList) {
  tree.File("c/x.txt");
  tree.File("B/x.txt");
  tree.File("a/x.txt");
  tree.File("z.txt");
  host.folderOnly = true;
  options.sortList = true;
  const std::string& root = tree.Root();
  EXPECT_THAT(Run(), ElementsAre(root, root + "a/", root + "B/", root + "c/"));
  EXPECT_EQ(host.status, kSortingStatus);
  EXPECT_EQ(host.sortBox.Count(), 0u);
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
// sub-folder, 6 its entry. A cancel stops before the next entry or descent;
// the list is what was collected, sorted, with the sorting text shown.
TEST_F(EngineTest, CancelDuringASortedWalkStopsAtTheNextTestAndSortsWhatWasCollected) {
  tree.File("B.txt");
  tree.File("a.txt");
  tree.File("sub/c.txt");
  const std::string& root = tree.Root();
  const std::string a = root + "a.txt", b = root + "B.txt", c = root + "sub/c.txt";
  struct Case {
    long cancelAt;
    long turns;
    std::vector<Strings> allowed;  // the lists the file system's order allows
    bool subSearched;
  };
  const Case cases[] = {
      {1, 1, {{}}, false},
      {2, 3, {{}}, false},  // the entry in hand is dropped; the descent's turn sees the cancel
      {3, 4, {{a}, {b}}, false},
      {4, 4, {{a, b}}, false},
      {5, 5, {{a, b}}, true},
      {6, 6, {{a, b}}, true},
      {0, 6, {{a, b, c}}, true},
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
    EXPECT_NE(std::find(k.allowed.begin(), k.allowed.end(), list), k.allowed.end()) << Join(list);
    EXPECT_EQ(host.status, kSortingStatus);
    const bool subSearched =
        std::find(host.statusLog.begin(), host.statusLog.end(), Searching(tree.Path("sub/"), "*.txt")) !=
        host.statusLog.end();
    EXPECT_EQ(subSearched, k.subSearched);
    EXPECT_EQ(engine.Cancelled(), k.cancelAt > 0);
    EXPECT_EQ(host.sortBox.Count(), 0u);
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
  engine.MakeList(tree.Root() + "missing/", "*.*", options);
  ASSERT_EQ(engine.UnreadableFolders().size(), 1u);
  ASSERT_EQ(Run().size(), 2u);

  CancelAt(host.eventCalls + 1);
  host.folderOnly = false;
  engine.MakeList(other.Root(), "*.*", options);
  EXPECT_TRUE(engine.Cancelled());
  EXPECT_TRUE(engine.Entries().empty());

  // Nothing of the runs before shows: not the cancel, not the recorded
  // folders, not the unreadable folder, not the longer root.
  options.relativeNames = true;
  engine.MakeList(other.Root(), "*.*", options);
  EXPECT_FALSE(engine.Cancelled());
  EXPECT_THAT(List(), ElementsAre("b.txt"));
  EXPECT_TRUE(engine.UnreadableFolders().empty());
  host.folderOnly = true;
  engine.MakeList(other.Root(), "*.*", options);
  EXPECT_THAT(List(), ElementsAre(other.Root()));
}

TEST_F(EngineTest, CancelListingClearsTheStatusSetsTheFlagAndRestoresThePointer) {
  engine.CancelListing();
  EXPECT_TRUE(engine.Cancelled());
  EXPECT_THAT(host.journal, ElementsAre("status:", "pointer"));
}

TEST_F(EngineTest, FolderOnTheDescentChainIsListedButNotEnteredAgain) {
  tree.File("sub/f.txt");
  tree.Link("sub/up", "..");
  tree.Link("sub/self", ".");
  tree.Link("sub/root", tree.Root());
  options.relativeNames = true;
  EXPECT_THAT(Run(), UnorderedElementsAre("sub/f.txt", "sub/up", "sub/self", "sub/root"));
  EXPECT_THAT(host.statusLog, ElementsAre(Searching(tree.Root(), "*.*"), Searching(tree.Path("sub/"), "*.*")));
}

TEST_F(EngineTest, LinkToAFolderOffTheDescentChainIsEntered) {
  tree.File("other/o.txt");
  tree.Link("sub/to-other", "../other");
  options.relativeNames = true;
  const Strings list = Run();
  EXPECT_THAT(list, UnorderedElementsAre("other/o.txt", "sub/to-other", "sub/to-other/o.txt"));
  const auto link = std::find(list.begin(), list.end(), "sub/to-other");
  const auto inside = std::find(list.begin(), list.end(), "sub/to-other/o.txt");
  EXPECT_LT(link, inside);
}

TEST_F(EngineTest, UnopenableFolderYieldsNothingAndIsNamed) {
  const std::string missing = tree.Path("missing/");
  options.recurse = Recurse::Yes;
  engine.MakeList(missing, "*.*", options);
  EXPECT_THAT(List(), ElementsAre());
  ASSERT_EQ(engine.UnreadableFolders().size(), 1u);
  EXPECT_EQ(engine.UnreadableFolders()[0].path, missing);
  EXPECT_FALSE(engine.UnreadableFolders()[0].reason.empty());
  EXPECT_THAT(host.journal, ElementsAre("status:" + Searching(missing, "*.*"), "events"));
}

TEST_F(EngineTest, UnreadableSubFolderIsSilentButNamed) {
  tree.File("a.txt");
  tree.File("locked/secret.txt");
  tree.File("open/b.txt");
  tree.OpenToEveryone();
  tree.Mode("locked", 0333);
  const std::string root = tree.Root();
  std::string why;
  // Root reads any folder, so the walk runs where the mode bites.
  const std::optional<std::string> result = test::RunUnprivileged(
      [&] {
        test::RecordingHost childHost;
        ListingEngine childEngine(childHost);
        ListingOptions childOptions;
        childOptions.recurse = Recurse::Yes;
        childOptions.relativeNames = true;
        childEngine.MakeList(root, "*.*", childOptions);
        std::string out;
        for (const std::string& entry : childEngine.Entries().ToVector()) out += "entry\t" + entry + "\n";
        for (const UnreadableFolder& folder : childEngine.UnreadableFolders())
          out += "unreadable\t" + folder.path + "\t" + (folder.reason.empty() ? "" : "reason") + "\n";
        for (const std::string& status : childHost.statusLog) out += "status\t" + status + "\n";
        return out;
      },
      &why);
  ASSERT_TRUE(result.has_value()) << why;
  Strings entries, unreadable, statuses;
  std::size_t start = 0;
  while (start < result->size()) {
    const std::size_t end = result->find('\n', start);
    const std::string line = result->substr(start, end - start);
    start = end + 1;
    const std::size_t tab = line.find('\t');
    const std::string kind = line.substr(0, tab), rest = line.substr(tab + 1);
    (kind == "entry" ? entries : kind == "unreadable" ? unreadable : statuses).push_back(rest);
  }
  EXPECT_THAT(entries, UnorderedElementsAre("a.txt", "open/b.txt"));
  EXPECT_THAT(unreadable, ElementsAre(root + "locked/\treason"));
  // The searching texts alone: the failure is not shown.
  EXPECT_THAT(statuses, UnorderedElementsAre(Searching(root, "*.*"), Searching(root + "locked/", "*.*"),
                                             Searching(root + "open/", "*.*")));
}

TEST_F(EngineTest, NamesThatAreNotUtf8PassThroughByteForByte) {
  const std::string odd = "caf\xe9 \xff.txt";
  tree.File(odd);
  tree.File("plain.txt");
  options.relativeNames = true;
  for (const bool sort : {false, true}) {
    SCOPED_TRACE(sort ? "sorted" : "unsorted");
    options.sortList = sort;
    EXPECT_THAT(Run("*.txt"), UnorderedElementsAre(odd, "plain.txt"));
  }
}

// The old limits: 32,768 sorted entries and 32,760 sub-folders per folder.
TEST_F(EngineTest, SortedListOfMoreThan32768EntriesIsReadBackWhole) {
  constexpr int kCount = 32769;
  Strings expected;
  char name[32];
  for (int i = 0; i < kCount; ++i) {
    // Alternate case, so that byte order and the collation disagree.
    std::snprintf(name, sizeof name, "%c%05d", i % 2 ? 'F' : 'f', i);
    expected.push_back(name);
    MakeEmptyFile(tree.Path(name));
  }
  options.relativeNames = true;
  options.sortList = true;
  const Strings list = Run("*", Recurse::No);
  EXPECT_EQ(list.size(), static_cast<std::size_t>(kCount));
  EXPECT_TRUE(list == expected) << "first " << list.front() << ", last " << list.back();
}

TEST_F(EngineTest, FolderWithMoreThan32760SubFoldersIsWalkedWhole) {
  constexpr int kCount = 32761;
  Strings expected{tree.Root()};
  char name[32];
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "d%05d", i);
    ASSERT_EQ(::mkdir(tree.Path(name).c_str(), 0755), 0) << name;
    expected.push_back(tree.Path(name) + "/");
  }
  // Each sub-folder records itself through its own "." entry once entered.
  host.folderOnly = true;
  Strings list = Run();
  ASSERT_EQ(list.size(), expected.size());
  EXPECT_EQ(list.front(), tree.Root());
  // Sorted copies: a matcher for unordered elements is quadratic at this size.
  std::sort(list.begin(), list.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(list == expected);
}

} // namespace
} // namespace trevik::listing
