// Tests of what the folder list shows: roots, the opened folder's path, its ancestors and sub-folders.
#include "window/folder_list_entries.h"

#include <gtest/gtest.h>

#include "base/path_syntax.h"
#include "platform/separator.h"
#include "support/temp_tree.h"

namespace trevik::window {
namespace {

// Picks the expectations that differ by platform in the tests below.
constexpr bool kWindows = platform::NativePathSyntax() == platform::PathSyntax::Windows;

struct RootCase {
  const char* path;
  // Count of leading bytes that make up the root. 0 means the path has none, and the opened path
  // is then empty.
  std::size_t root;
  const char* opened;  // OpenedFolderPath()
};

TEST(FolderListEntries, RootsAndOpenedPathsFollowEachSyntax) {
  const std::vector<RootCase> posix = {
      {"/", 1, "/"},          {"//", 1, "/"},           {"/data", 1, "/data"}, {"/data/", 1, "/data"},
      {"/data//", 1, "/data"}, {"/a/b/c", 1, "/a/b/c"}, {"data/", 0, ""},      {"", 0, ""},
      {"C:\\", 0, ""},
  };
  // In the share rows "\\server\share" counts 2 + 6 + 1 + 5 = 14 bytes, and a separator after it
  // belongs to the root, giving 15. The opened path of a bare share gains that separator, while a
  // folder below a root loses its trailing one. A drive letter without a separator is no root.
  const std::vector<RootCase> windows = {
      {"C:\\", 3, "C:\\"},
      {"c:\\Data", 3, "c:\\Data"},
      {"C:\\Data\\", 3, "C:\\Data"},
      {"C:", 0, ""},
      {"C:Data", 0, ""},
      {"\\Data", 0, ""},
      {"Data\\", 0, ""},
      {"", 0, ""},
      {"\\\\server\\share", 14, "\\\\server\\share\\"},
      {"\\\\server\\share\\", 15, "\\\\server\\share\\"},
      {"\\\\server\\share\\x\\", 15, "\\\\server\\share\\x"},
      {"\\\\server", 0, ""},
      {"\\\\server\\", 0, ""},
      {"\\\\\\share", 0, ""},
  };
  // The syntax is passed in, so both tables are checked on whichever platform the tests run.
  for (const base::PathSyntax syntax : {base::PathSyntax::Posix, base::PathSyntax::Windows}) {
    for (const RootCase& c : syntax == base::PathSyntax::Windows ? windows : posix) {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(base::RootLength(c.path, syntax), c.root);
      EXPECT_EQ(OpenedFolderPath(c.path, syntax), c.opened);
    }
  }
  // The platform's own syntax is the default.
  const std::vector<RootCase>& native = kWindows ? windows : posix;
  for (const RootCase& c : native) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenedFolderPath(c.path), c.opened);
  }
}

TEST(FolderListEntries, AncestorsFromTheRootTheOpenedFolderThenItsSubFoldersSorted) {
  test::TempTree tree;
  for (const char* folder : {"top/beta", "top/Alpha", "top/Gamma", "top/beta/inner"}) tree.Folder(folder);
  tree.File("top/file.txt");
  const std::string top = OpenedFolderPath(tree.Path("top"));
  const std::vector<FolderListEntry> entries = FolderListEntries(top);

  std::vector<FolderListEntry> expected;
  const std::size_t root = base::RootLength(top, platform::NativePathSyntax());
  expected.push_back({top.substr(0, root), top.substr(0, root), 0, FolderLevel::Ancestor});
  int depth = 0;
  // Builds one row for each folder on the way down. With "/tmp/top" the root is 1 byte: the first
  // round finds the separator at 4 and adds "/tmp" at depth 1, the second finds none, takes the
  // size 8 and adds "/tmp/top" at depth 2, and from becomes 9, which ends the loop.
  for (std::size_t from = root; from < top.size();) {
    std::size_t to = top.find(platform::kFolderSeparator, from);
    if (to == std::string::npos) to = top.size();
    expected.push_back({top.substr(0, to), top.substr(from, to - from), ++depth, FolderLevel::Ancestor});
    from = to + 1;
  }
  // The loop marks the last folder as an ancestor too, so its level is put right here.
  expected.back().level = FolderLevel::Opened;
  EXPECT_EQ(expected.back().name, "top");
  const std::string sep(platform::kFolderSeparatorText);
  // The order ignores case: by plain byte values "Gamma" would come before "beta". The file and
  // the nested "inner" must not appear.
  for (const char* name : {"Alpha", "beta", "Gamma"})
    expected.push_back({top + sep + name, name, depth + 1, FolderLevel::SubFolder});
  EXPECT_EQ(entries, expected);
}

TEST(FolderListEntries, TheRootAloneIsTheOpenedFolder) {
  const std::string root = kWindows ? "C:\\" : "/";
  const std::vector<FolderListEntry> entries = FolderListEntries(root);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0], (FolderListEntry{root, root, 0, FolderLevel::Opened}));
  // What lies in the real root differs between machines, so just the shape of each row is checked.
  // The root already ends in a separator, hence none between it and the name.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].path);
    EXPECT_EQ(entries[i].level, FolderLevel::SubFolder);
    EXPECT_EQ(entries[i].depth, 1);
    EXPECT_EQ(entries[i].path, root + entries[i].name);
  }
}

TEST(FolderListEntries, NamesKeepTheirBytes) {
  test::TempTree tree;
  // POSIX names are plain bytes and need not be valid UTF-8, which \xff cannot be part of. The
  // Windows name ends in a four-byte character, which takes a surrogate pair in UTF-16.
  const std::string odd = kWindows ? "日本語 \xF0\x9F\x93\x81" : "bytes \xff\xfe \x93\xfa";
  tree.Folder("top/" + odd);
  const std::string top = OpenedFolderPath(tree.Path("top"));
  const std::vector<FolderListEntry> entries = FolderListEntries(top);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().name, odd);
  EXPECT_EQ(entries.back().path, top + std::string(platform::kFolderSeparatorText) + odd);
}

TEST(FolderListEntries, APathWithoutARootGivesNothing) {
  for (const char* path : {"", "relative", "C:"}) {
    SCOPED_TRACE(path);
    // A path without a root counts as an empty list and not as a failure, so the old text has to
    // be cleared.
    std::string error = "stale";
    EXPECT_TRUE(FolderListEntries(path, &error).empty());
    EXPECT_EQ(error, "");
  }
}

} // namespace
} // namespace trevik::window
