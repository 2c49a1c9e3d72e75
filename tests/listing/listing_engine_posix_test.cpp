// Tests of the listing engine on POSIX trees: modes, links, unreadable folders, raw names, locales and the size limits.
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

#include "engine_fixture.h"
#include "listing/recording_host.h"
#include "base/false_warnings.h"
#include "support/encodings.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::listing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Creates many empty files or folders quickly; the trees of the limit tests
// are too big for one std::filesystem call per entry to stay cheap.
void MakeEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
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

// "." and ".." carry the words of the folder and of its parent, so in a
// folder of mode 0555 they are not plain folders; they are still the folder
// and its parent, never entries of it, in any mode. The folder itself is
// listed like a file and entered.
TEST_F(EngineTest, ReadOnlyFolderIsListedAsAnEntryAndEnteredButNeverItsDotEntries) {
  tree.File("ro/f.txt");
  tree.File("ro/sub/g.txt");
  tree.Mode("ro", 0555);
  struct Case {
    const char* what;
    bool relative;
    bool sorted;
    Strings expected;
  };
  const Case cases[] = {
      {"relative", true, false, {"ro", "ro/f.txt", "ro/sub/g.txt"}},
      {"relative, sorted", true, true, {"ro", "ro/f.txt", "ro/sub/g.txt"}},
      {"full", false, false, {tree.Path("ro"), tree.Path("ro/f.txt"), tree.Path("ro/sub/g.txt")}},
      {"full, sorted", false, true, {tree.Path("ro"), tree.Path("ro/f.txt"), tree.Path("ro/sub/g.txt")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    options.relativeNames = c.relative;
    options.sortList = c.sorted;
    EXPECT_THAT(Run(), ::testing::UnorderedElementsAreArray(c.expected));
    EXPECT_THAT(Run("*.*", Recurse::No), ::testing::UnorderedElementsAreArray(Slice(c.expected, 0, 1)));
  }
  // The folder list is made of the folders themselves, each recorded for a
  // plain folder entry ("ro" for its "sub"), never of their "." or "..".
  options = {};
  host.folderOnly = true;
  EXPECT_THAT(Run(), ElementsAre(tree.Root(), tree.Path("ro/"), tree.Path("ro/sub/")));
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
  // is read-only (17), yet the parent, and no entry of the folder.
  EXPECT_THAT(list, UnorderedElementsAre("far", "far/f.txt")) << Join(list);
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
        ListingEngine childEngine(childHost, test::kRootSort);
        ListingOptions childOptions;
        childOptions.recurse = Recurse::Yes;
        childOptions.relativeNames = true;
        test::MakeList(childEngine, childHost, root, "*.*", childOptions);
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

TEST_F(EngineTest, LinksToFoldersAreEnteredOnlyWhenFollowed) {
  tree.File("other/o.txt");
  tree.File("sub/s.txt");
  tree.Link("sub/to-other", "../other");
  tree.Link("sub/to-file", "s.txt");
  tree.Link("sub/dangling", "../nothing");
  const struct Case {
    FolderLinks links;
    bool folderOnly;
    Strings expected;
  } cases[] = {
      {FolderLinks::Follow, false,
       {"other/o.txt", "sub/s.txt", "sub/to-other", "sub/to-file", "sub/dangling", "sub/to-other/o.txt"}},
      {FolderLinks::ListOnly, false, {"other/o.txt", "sub/s.txt", "sub/to-other", "sub/to-file", "sub/dangling"}},
      // A link is no plain folder entry: only real folders are recorded.
      {FolderLinks::Follow, true, {tree.Root(), tree.Path("other/"), tree.Path("sub/"), tree.Path("sub/to-other/")}},
      {FolderLinks::ListOnly, true, {tree.Root(), tree.Path("other/"), tree.Path("sub/")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.links == FolderLinks::Follow ? "follow" : "list only") + (c.folderOnly ? ", folders" : ""));
    host.folderOnly = c.folderOnly;
    options.relativeNames = true;
    options.folderLinks = c.links;
    EXPECT_THAT(Run(), ::testing::UnorderedElementsAreArray(c.expected));
  }
}

// Two links from each level to the next: every path through them is a walk
// of its own when links are followed, and none when they are only listed.
TEST_F(EngineTest, ATreeOfLinksIsWalkedOncePerPathUnlessLinksAreOnlyListed) {
  constexpr int kLevels = 8;
  for (int level = 0; level <= kLevels; ++level) tree.File(std::to_string(level) + "/f.txt");
  for (int level = 0; level < kLevels; ++level)
    for (const char* link : {"a", "b"}) tree.Link(std::to_string(level) + "/" + link, "../" + std::to_string(level + 1));
  const struct Case {
    FolderLinks links;
    std::size_t folders;  // walks of a folder
  } cases[] = {{FolderLinks::Follow, (std::size_t{2} << kLevels) - 1}, {FolderLinks::ListOnly, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders);
    options.folderLinks = c.links;
    options.recurse = Recurse::Yes;
    host.statusLog.clear();
    test::MakeList(engine, host, tree.Path("0/"), "f.txt", options);
    EXPECT_EQ(host.statusLog.size(), c.folders);
    EXPECT_EQ(List().size(), c.folders);
    EXPECT_EQ(engine.UnreadableFolders().size(), 0u);
  }
}

} // namespace
} // namespace trevik::listing
