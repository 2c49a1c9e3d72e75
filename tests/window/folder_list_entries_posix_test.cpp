// Tests of what the folder list leaves out and how it meets a folder it cannot read, where POSIX modes and dot-names decide.
#include "window/folder_list_entries.h"

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::window {
namespace {

// Keeps just the sub-folder rows. The ancestor rows depend on where the temporary tree happens to
// lie, so a comparison of all rows could not be written down as fixed names.
std::vector<std::string> SubFolderNames(const std::vector<FolderListEntry>& entries) {
  std::vector<std::string> names;
  for (const FolderListEntry& entry : entries)
    if (entry.level == FolderLevel::SubFolder) names.push_back(entry.name);
  return names;
}

TEST(FolderListEntries, DotFoldersFilesAndLinksToFilesAreLeftOutLinksToFoldersKept) {
  test::TempTree tree;
  tree.Folder("top/shown");
  tree.Folder("top/.hidden");
  tree.File("top/a file");
  tree.Link("top/to folder", tree.Path("top/shown"));
  tree.Link("top/to file", tree.Path("top/a file"));
  // The target is not created, so this link leads neither to a folder nor to a file.
  tree.Link("top/dangling", tree.Path("top/nothing"));
  const std::vector<std::string> expected = {"shown", "to folder"};
  EXPECT_EQ(SubFolderNames(FolderListEntries(OpenedFolderPath(tree.Path("top")))), expected);
}

TEST(FolderListEntries, AFolderThatCannotBeReadHasNoSubFoldersAndSaysWhy) {
  test::TempTree tree;
  tree.Folder("top/locked/inner");
  tree.OpenToEveryone();
  // Mode 0 is set last, so that it is what stands when the folder is read.
  tree.Mode("top/locked", 0);
  const std::string locked = OpenedFolderPath(tree.Path("top/locked"));
  std::string why;
  // The superuser can read a folder whatever its mode bits say, so the listing runs through the
  // unprivileged helper. Its findings come back as one string, and a run that gives no result
  // fails with the reason in why.
  const std::optional<std::string> result = test::RunUnprivileged(
      [&] {
        std::string error;
        const std::vector<FolderListEntry> entries = FolderListEntries(locked, &error);
        const bool openedLast =
            !entries.empty() && entries.back().level == FolderLevel::Opened && entries.back().path == locked;
        return std::string(openedLast ? "opened last" : "not opened last") + "|" +
               (error.empty() ? "no reason" : "a reason");
      },
      &why);
  ASSERT_TRUE(result.has_value()) << why;
  EXPECT_EQ(*result, "opened last|a reason");

  // The locked folder is still listed by its parent, since that takes reading "top" alone. The
  // stale text must be gone after a listing that succeeds.
  std::string error = "stale";
  EXPECT_EQ(SubFolderNames(FolderListEntries(OpenedFolderPath(tree.Path("top")), &error)),
            std::vector<std::string>{"locked"});
  EXPECT_EQ(error, "");
}

} // namespace
} // namespace trevik::window
