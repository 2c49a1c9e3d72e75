// Tests of whether a file can be made in a folder, and of the documents folder, on Windows.
#include "platform/path_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/shell_folders.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

using test::TempTree;

TEST(MayCreateFilesIn, TriesAFileThatItLeavesNowhere) {
  TempTree tree;
  tree.Folder("open");
  tree.File("open/kept.txt", "x");
  tree.File("file");
  EXPECT_TRUE(MayCreateFilesIn(tree.Path("open")));
  EXPECT_TRUE(MayCreateFilesIn(tree.Root()));
  EXPECT_EQ(test::FolderNames(tree.Path("open")), std::vector<std::string>{"kept.txt"});
  EXPECT_FALSE(MayCreateFilesIn(tree.Path("missing")));
  EXPECT_FALSE(MayCreateFilesIn(tree.Path("file")));
  EXPECT_FALSE(MayCreateFilesIn(""));
}

TEST(DocumentsFolder, IsAnExistingFolderOfTheUser) {
  const std::string documents = DocumentsFolder();
  ASSERT_FALSE(documents.empty());
  EXPECT_TRUE(IsFolder(documents));
  // The profile folder or a folder below it, never the system's.
  EXPECT_EQ(documents.find(WindowsDirectory()), std::string::npos) << documents;
}

} // namespace
} // namespace trevik::platform
