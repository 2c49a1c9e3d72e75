// Tests of the folder reader on POSIX trees: raw names, attribute words from modes and links, permissions.
#include "platform/folder_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/false_warnings.h"
#include "read_all.h"
#include "support/deep_tree.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::platform {
namespace {

using test::TempTree;

// True when readdir reports entry types in `folder` (it names at least one entry).
bool ReportsEntryTypes(const std::string& folder) {
  // A folder that cannot be opened counts as one without types, so a test that asks here skips
  // instead of failing.
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  // One DT_UNKNOWN turns the answer to false, "." and ".." included.
  bool typed = true;
  while (const dirent* e = ::readdir(dir))
    if (e->d_type == DT_UNKNOWN) typed = false;
  ::closedir(dir);
  return typed;
}

TEST(FolderReaderTest, GivesEveryEntryOnceWithItsNameAsRawBytes) {
  // The bytes \xff and \xfe cannot occur in valid UTF-8, so that name survives only if nobody
  // converts it on the way.
  ExpectEveryNameOnce({"plain.txt", "with blank.txt", "日本語のファイル.txt", "bad\xff\xfe name", ".leading-dot", "sub"});
}

TEST(FolderReaderTest, ReadsLargeFoldersCompletely) {
  TempTree tree;
  constexpr int kFiles = 5000;
  TREVIK_FALSE_RESTRICT_BEGIN
  for (int i = 0; i < kFiles; ++i) tree.File("f" + std::to_string(i));
  TREVIK_FALSE_RESTRICT_END
  const auto entries = ReadAll(tree.Root());
  // The two beyond kFiles are "." and "..", so 5002 entries are expected.
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kFiles) + 2);
  // Steps of 499 probe eleven names from f0 to f4990, spread over the whole run of files; the size
  // check above covers the rest.
  TREVIK_FALSE_RESTRICT_BEGIN
  for (int i = 0; i < kFiles; i += 499) EXPECT_EQ(entries.count("f" + std::to_string(i)), 1u) << i;
  TREVIK_FALSE_RESTRICT_END
}

// Each word is a sum: 16 for a folder or 32 for a file, plus 1 for read-only, 2 for a name with a
// leading dot and 1024 for a link. So ".hidden-readonly.txt" is 32 + 2 + 1 = 35.
TEST(FolderReaderTest, AttributeWordsFollowTheTable) {
  TempTree tree;
  tree.File("file.txt");
  tree.File("readonly.txt");
  tree.Mode("readonly.txt", 0444);
  tree.File(".hidden.txt");
  tree.File(".hidden-readonly.txt");
  // 0400 here and 0444 above differ in who may read, but neither has a write bit, and both must
  // come out read-only.
  tree.Mode(".hidden-readonly.txt", 0400);
  tree.Folder("folder");
  tree.Folder("readonly-folder");
  tree.Mode("readonly-folder", 0555);
  tree.Folder(".hidden-folder");
  // A link adds 1024 to the type and read-only bit of what it leads to: "link-to-readonly" is 1024
  // + 32 + 1 = 1057. The hidden bit comes from the link's own name, so ".hidden-link" to the plain
  // "folder" is 1024 + 16 + 2 = 1042. A dangling link has no target to add and stays 1024.
  tree.Link("link-to-folder", "folder");
  tree.Link("link-to-file", "file.txt");
  tree.Link("link-to-readonly", "readonly.txt");
  tree.Link(".hidden-link", "folder");
  tree.Link("dangling", "no-such-target");
  ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0644), 0) << std::strerror(errno);

  const struct Case {
    const char* name;
    std::uint32_t attributes;
  } cases[] = {
      {"file.txt", 32},
      {"readonly.txt", 33},
      {".hidden.txt", 34},
      {".hidden-readonly.txt", 35},
      {"folder", 16},
      {"readonly-folder", 17},
      {".hidden-folder", 18},
      {"link-to-folder", 1040},
      {"link-to-file", 1056},
      {"link-to-readonly", 1057},
      {".hidden-link", 1042},
      {"dangling", 1024},
      {"fifo", 0},
      {".", 16},
      {"..", 16},
  };
  const auto entries = ReadAll(tree.Root());
  // Thirteen entries made above plus "." and ".." give 15, so an entry that is not in the table
  // fails here. Those two are expected as 16: their leading dot does not make them hidden.
  EXPECT_EQ(entries.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test before at() below would throw for a missing name.
    ASSERT_EQ(entries.count(c.name), 1u);
    EXPECT_EQ(entries.at(c.name), c.attributes);
  }
}

TEST(FolderReaderTest, DotAndDotDotCarryTheFolderAndItsParent) {
  TempTree tree;
  tree.Folder("ro/inner");
  // Set only after "inner" exists, because an ordinary user cannot create anything in a 0555
  // folder.
  tree.Mode("ro", 0555);
  {
    SCOPED_TRACE("read-only folder itself");
    const auto entries = ReadAll(tree.Path("ro/"));
    // 16 + 1: "." carries the read-only bit of the opened folder, while its parent and child,
    // which are writable, stay at 16.
    EXPECT_EQ(entries.at("."), 17u);
    EXPECT_EQ(entries.at(".."), 16u);
    EXPECT_EQ(entries.at("inner"), 16u);
  }
  {
    SCOPED_TRACE("folder inside a read-only folder");
    const auto entries = ReadAll(tree.Path("ro/inner/"));
    EXPECT_EQ(entries.at("."), 16u);
    // The same read-only folder as above, now seen from its child, so the 17 moves from "." to
    // "..".
    EXPECT_EQ(entries.at(".."), 17u);
  }
}

TEST(FolderReaderTest, MayBeFolderNeverDeniesAFolder) {
  TempTree tree;
  tree.File("file");
  tree.Folder("folder");
  tree.Link("link-to-folder", "folder");
  tree.Link("link-to-file", "file");
  tree.Link("dangling", "missing");
  FolderReader reader(tree.Root());
  ASSERT_TRUE(reader.IsOpen());
  int seen = 0;
  while (reader.Next()) {
    ++seen;
    SCOPED_TRACE(std::string(reader.Name()));
    // Must be asked before Attributes(), while the reader may have no more than the type from the
    // read to go by. A wrong "yes" is tolerated at this point, for a link to a file for instance;
    // a "no" for a folder is the error.
    const bool mayBe = reader.MayBeFolder();
    if (reader.Attributes() & kAttrDirectory) {
      EXPECT_TRUE(mayBe);
    }
    // Asked again after the attributes are known, the answer is exact.
    EXPECT_EQ(reader.MayBeFolder(), (reader.Attributes() & kAttrDirectory) != 0);
  }
  // Five entries made above plus "." and "..". Without the count, a reader that gave nothing would
  // pass.
  EXPECT_EQ(seen, 7);
}

// The caller's word for ".." stands in for examining it, and only for that:
// the identity of ".." is still the real parent's, and "." is untouched.
TEST(FolderReaderTest, GivenParentAttributesAreThoseOfDotDot) {
  TempTree tree;
  tree.Folder("child");
  const std::uint32_t given = kAttrDirectory | kAttrReadOnly;  // differs from the real parent's 16
  FolderReader reader(tree.Path("child/"), given);
  ASSERT_TRUE(reader.IsOpen());
  // The word given for the parent must not leak into the opened folder's own, which stays a plain
  // 16.
  EXPECT_EQ(reader.OwnAttributes(), std::uint32_t{kAttrDirectory});
  // Opened only for its Id(), the real identity that ".." has to show further down.
  FolderReader parent(tree.Root());
  ASSERT_TRUE(parent.IsOpen());
  std::map<std::string, std::uint32_t> words;
  std::optional<FolderId> dotDotId;
  while (reader.Next()) {
    words[std::string(reader.Name())] = reader.Attributes();
    if (reader.Name() == "..") {
      // The identity is asked for between two looks at the attributes, so that finding the real
      // parent is shown not to replace the given word.
      dotDotId = reader.EntryFolderId();
      EXPECT_EQ(reader.Attributes(), given);  // still the caller's word
    }
  }
  EXPECT_EQ(words["."], std::uint32_t{kAttrDirectory});
  EXPECT_EQ(words[".."], given);
  ASSERT_TRUE(dotDotId.has_value());
  EXPECT_EQ(*dotDotId, parent.Id());
}

TEST(FolderReaderTest, PlainFileIsNoFolderWithoutExamination) {
  TempTree tree;
  tree.File("file");
  // Only meaningful where the file system reports entry types at all.
  if (!ReportsEntryTypes(tree.Root())) GTEST_SKIP() << "this file system does not report entry types";
  FolderReader reader(tree.Root());
  bool found = false;
  while (reader.Next()) {
    if (reader.Name() != "file") continue;
    found = true;
    // Removed before any examination: if MayBeFolder() had to look, it could
    // not know any more; the type from the read already says "no folder".
    ASSERT_EQ(::unlink(tree.Path("file").c_str()), 0);
    EXPECT_FALSE(reader.MayBeFolder());
  }
  // The loop proves nothing if it never met "file", as would happen with a reader that failed to
  // open.
  EXPECT_TRUE(found);
}

TEST(FolderReaderTest, EntryThatVanishedKeepsTheTypeTheReadGave) {
  TempTree tree;
  tree.File("file");
  tree.Folder("folder");
  // The expected words rest on the types from the read alone; without them nothing would be left
  // to tell once the entries are gone.
  if (!ReportsEntryTypes(tree.Root())) GTEST_SKIP() << "this file system does not report entry types";
  FolderReader reader(tree.Root());
  ASSERT_TRUE(reader.IsOpen());
  std::map<std::string, std::uint32_t> entries;
  while (reader.Next()) {
    const std::string name(reader.Name());
    if (name == "file") {
      // Removed after Next() has given the name and before Attributes() is asked, the moment at
      // which a file can vanish under a real listing.
      ASSERT_EQ(::unlink(tree.Path("file").c_str()), 0);
    }
    if (name == "folder") {
      ASSERT_EQ(::rmdir(tree.Path("folder").c_str()), 0);
    }
    entries[name] = reader.Attributes();
  }
  // An entry that vanished is no failure of the listing, so no error may be left behind.
  EXPECT_EQ(reader.Error(), "");
  EXPECT_EQ(entries.at("file"), 32u);
  EXPECT_EQ(entries.at("folder"), 16u);
}

TEST(FolderReaderTest, FactsAreTheEntrysOwnAndEmptyOnceItVanished) {
  TempTree tree;
  tree.File("file", "12345");
  tree.File("gone", "1");
  tree.Folder("folder");
  tree.Link("link", "file");
  tree.Link("dangling", "nowhere");
  ASSERT_EQ(::mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  // The first element is the access time, left as it is by UTIME_OMIT; the second sets the
  // modification time to a fixed value that is checked at the end.
  const timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("file").c_str(), times, 0), 0);
  FolderReader reader(tree.Root());
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.OwnFacts(), KeptFacts(ExamineEntry(tree.Root())));
  EXPECT_EQ(reader.OwnFacts().kind, EntryKind::Folder);
  std::map<std::string, EntryFacts> facts;
  while (reader.Next()) {
    const std::string name(reader.Name());
    if (name == "gone") {
      ASSERT_EQ(::unlink(tree.Path("gone").c_str()), 0);
    }
    facts[name] = reader.Facts();
    // "gone" has no path left to examine for comparison; it must come out empty, which is checked
    // after the loop.
    if (name == "." || name == ".." || name == "gone") continue;
    EXPECT_EQ(facts[name], KeptFacts(ExamineEntry(tree.Path(name)))) << name;
  }
  // Next() has returned false by now, so the facts of the last entry must not linger.
  EXPECT_EQ(reader.Facts(), EntryFacts{});  // no entry
  const struct {
    const char* name;
    EntryKind kind;
  } kinds[] = {{"file", EntryKind::File}, {"folder", EntryKind::Folder}, {"link", EntryKind::Link},
               {"dangling", EntryKind::Link}, {"fifo", EntryKind::Other}, {".", EntryKind::Folder}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(facts.at(k.name).kind, k.kind);
    // Only a file has a size. "link" has none although its target holds 5 bytes, which shows that
    // the facts are the link's own and not those of what it leads to.
    EXPECT_EQ(facts.at(k.name).Size().has_value(), k.kind == EntryKind::File);
    EXPECT_TRUE(facts.at(k.name).Modified());
    EXPECT_FALSE(facts.at(k.name).Attributes());
  }
  EXPECT_EQ(facts.at("file").Size(), 5u);
  EXPECT_EQ(facts.at("file").Modified(), 1600000000);
  EXPECT_EQ(facts.at("gone"), EntryFacts{});
}

TEST(FolderReaderTest, EntryFolderIdNamesTheFolderFollowingLinks) {
  TempTree tree;
  tree.Folder("top/sub");
  tree.File("top/file");
  tree.Link("top/link-to-sub", "sub");
  tree.Link("top/link-to-file", "file");
  tree.Link("top/dangling", "missing");

  FolderReader top(tree.Path("top/"));
  FolderReader sub(tree.Path("top/sub"));
  FolderReader root(tree.Root());
  ASSERT_TRUE(top.IsOpen());
  ASSERT_TRUE(sub.IsOpen());
  ASSERT_TRUE(root.IsOpen());
  // If the two ids were equal, the comparisons below could not tell one folder from the other.
  EXPECT_FALSE(top.Id() == sub.Id());

  std::map<std::string, std::optional<FolderId>> ids;
  while (top.Next()) ids[std::string(top.Name())] = top.EntryFolderId();
  EXPECT_EQ(top.Error(), "");
  // "sub", "file", the three links, "." and ".." make seven.
  ASSERT_EQ(ids.size(), 7u);
  EXPECT_EQ(ids.at("sub"), sub.Id());
  EXPECT_EQ(ids.at("link-to-sub"), sub.Id());
  EXPECT_EQ(ids.at("."), top.Id());
  EXPECT_EQ(ids.at(".."), root.Id());
  // From here on, whatever does not lead to a folder has no id, whether it is a file, a link to
  // one or a link to nothing.
  EXPECT_EQ(ids.at("file"), std::nullopt);
  EXPECT_EQ(ids.at("link-to-file"), std::nullopt);
  EXPECT_EQ(ids.at("dangling"), std::nullopt);
}

TEST(FolderReaderTest, IdIsTheSameWithOrWithoutTheFinalSeparatorAndThroughALink) {
  TempTree tree;
  tree.Folder("a");
  tree.Link("b", "a");
  struct stat st {};
  ASSERT_EQ(::stat(tree.Path("a").c_str(), &st), 0);
  // Device and inode together name a folder, since inode numbers are unique only within one file
  // system.
  const FolderId expected{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  for (const char* path : {"a", "a/", "b", "b/"}) {
    SCOPED_TRACE(path);
    FolderReader reader(tree.Path(path));
    ASSERT_TRUE(reader.IsOpen()) << reader.Error();
    EXPECT_EQ(reader.Id(), expected);
  }
}

// A walk that opens each sub-folder relative to its parent reaches folders
// whose path is longer than the system resolves at once; opened by that path,
// the reader reaches the same folder, or fails for the same reasons.
TEST(FolderReaderTest, PathLongerThanTheSystemResolvesAtOnceReachesTheFolderItNames) {
  TempTree tree;
  constexpr std::size_t kLevels = 300;
  test::DeepTree deep(tree.Root(), kLevels);
  const std::string deepest = deep.FolderPath(kLevels);
  // Guards the test itself: with a shorter path the system could open the folder in one call, and
  // the long way round would go untested.
  ASSERT_GE(deepest.size(), static_cast<std::size_t>(PATH_MAX) + 1000);
  tree.Link("up", deep.FolderPath(1));
  const auto idOf = [&](std::size_t level) {
    const auto [device, inode] = deep.Identity(level);
    return FolderId{device, inode};
  };
  // The part of the path after the first level, so that "up/" followed by it reaches the same
  // deepest folder through the link.
  const std::string belowTheLink = deepest.substr(deep.FolderPath(1).size());
  const struct Opened {
    const char* what;
    std::string path;
    FolderId id;
  } opened[] = {
      {"with the final separator", deepest, idOf(kLevels)},
      {"without it", deepest.substr(0, deepest.size() - 1), idOf(kLevels)},
      {"through a link", tree.Path("up/") + belowTheLink, idOf(kLevels)},
      {"doubled separators", tree.Root() + "/" + deepest.substr(tree.Root().size()), idOf(kLevels)},
      {"back up by ..", deepest + "..", idOf(kLevels - 1)},
  };
  for (const Opened& c : opened) {
    SCOPED_TRACE(c.what);
    FolderReader reader(c.path);
    ASSERT_TRUE(reader.IsOpen()) << reader.Error();
    EXPECT_EQ(reader.Id(), c.id);
    std::map<std::string, std::uint32_t> names;
    while (reader.Next()) names[std::string(reader.Name())] = reader.Attributes();
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(names.count("f.txt"), 1u);
    // The deepest folder holds ".", ".." and "f.txt"; the one above it also holds the next folder,
    // which makes four.
    EXPECT_EQ(names.size(), c.id == idOf(kLevels) ? 3u : 4u);
  }
  // These paths are all longer than PATH_MAX, so a single open by path would fail with
  // ENAMETOOLONG. The first three must report instead what is wrong at the place itself; only a
  // single name that is too long keeps that error.
  const struct Refused {
    const char* what;
    std::string path;
    int error;
  } refused[] = {
      {"missing folder", deepest + "missing/", ENOENT},
      {"missing on the way", deepest + "missing/deeper/", ENOENT},
      {"file given as folder", deep.FilePath(kLevels), ENOTDIR},
      {"a name longer than any path", deepest + std::string(PATH_MAX + 10, 'n'), ENAMETOOLONG},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.what);
    FolderReader reader(c.path);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Error(), std::strerror(c.error));
  }
}

TEST(FolderReaderTest, FailsToOpenWhatIsNoReadableFolderAndSaysWhy) {
  TempTree tree;
  tree.File("file.txt", "x");
  // The NUL case gives the length 3 explicitly, since a plain literal would end at "a". EINVAL
  // shows that the name is refused and not cut short to "a", which would give ENOENT.
  const struct Case {
    const char* what;
    std::string path;
    int error;
  } cases[] = {
      {"missing folder", tree.Path("missing/"), ENOENT},
      {"missing parent", tree.Path("missing/deeper/"), ENOENT},
      {"file given as folder", tree.Path("file.txt"), ENOTDIR},
      {"file given as folder with separator", tree.Path("file.txt/"), ENOTDIR},
      {"empty path", "", ENOENT},
      {"name with a NUL byte", tree.Path(std::string("a\0b", 3)), EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderReader reader(c.path);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Error(), std::strerror(c.error));
    // A reader that did not open acts like one at its end, so a caller's loop over Next() runs
    // zero times.
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Name(), "");
  }
}

TEST(FolderReaderTest, UnreadableFolderFailsForAnUnprivilegedProcess) {
  TempTree tree;
  tree.Folder("locked");
  tree.File("locked/inside");
  tree.OpenToEveryone();
  // 0300 allows search and writing but not reading, so the folder can be entered but not listed.
  // It is set after OpenToEveryone() so that this mode is the one in force.
  tree.Mode("locked", 0300);
  std::string why;
  // Root passes permission checks for reading, so the refusal shows only in a process without
  // privileges.
  const auto result = test::RunUnprivileged(
      [&] {
        FolderReader reader(tree.Path("locked/"));
        return reader.IsOpen() ? std::string("opened") : reader.Error();
      },
      &why);
  if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
  EXPECT_EQ(*result, std::strerror(EACCES));
}

TEST(FolderReaderTest, FolderWithoutSearchPermissionStillGivesNamesAndTypes) {
  TempTree tree;
  tree.Folder("noexec/sub");
  tree.File("noexec/file");
  if (!ReportsEntryTypes(tree.Path("noexec/"))) GTEST_SKIP() << "this file system does not report entry types";
  tree.OpenToEveryone();
  // 0444 is the reverse of the test above: the names can be read, but without search permission no
  // entry can be looked up by name.
  tree.Mode("noexec", 0444);
  std::string why;
  const auto result = test::RunUnprivileged(
      [&] {
        FolderReader reader(tree.Path("noexec/"));
        if (!reader.IsOpen()) return "not opened: " + reader.Error();
        // The map sorts by name, so the text built from it has a fixed order whatever order the
        // folder is read in.
        std::map<std::string, std::uint32_t> entries;
        while (reader.Next()) entries[std::string(reader.Name())] = reader.Attributes();
        // The text starts with the reader's error, so an error left by the failed examinations
        // would spoil the comparison at the end.
        std::string out = reader.Error();
        for (const auto& [name, attributes] : entries) out += name + "=" + std::to_string(attributes) + ";";
        return out;
      },
      &why);
  if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
  // Without search permission no entry can be examined; the types of the
  // read stand in. "." is the opened folder itself, whose status is known
  // (mode 0444: read-only); ".." has d_type DT_DIR on every Linux file system.
  EXPECT_EQ(*result, ".=17;..=16;file=32;sub=16;");
}

} // namespace
} // namespace trevik::platform
