// Tests of the folder totals read from disk against du on a tree with hard links, a sparse file, links and a hidden folder.
#include "output/folder_totals.h"

#include <string>

#include <gtest/gtest.h>

#include "support/du_figures.h"
#include "support/temp_tree.h"

namespace trevik::output {
namespace {

TEST(FolderTotals, AgreeWithDuOnHardLinksSparseFilesLinksAndHiddenFolders) {
  test::TempTree tree;
  ASSERT_NO_FATAL_FAILURE(test::LayTotalsTree(tree));
  FolderTotals totals;
  // Each folder by its own read and as part of a larger one read before.
  for (const char* folder : {"share/one", "share", "share/two", "share/.hidden", "share/one/deeper"}) {
    SCOPED_TRACE(folder);
    const test::DuFigures expected = test::DuFiguresOf(tree.Path(folder));
    const FolderTotal got = totals.Of(tree.Path(std::string(folder) + "/"));
    EXPECT_EQ(got.files, expected.files);
    EXPECT_EQ(got.bytes, expected.bytes);
  }
  // The figures themselves, so that the test does not rest on du alone.
  const FolderTotal top = totals.Of(tree.Path("share"));
  EXPECT_EQ(top.files, 9u);
  EXPECT_EQ(top.bytes, 5u + 1000u + (3u << 20) + 3u + 4u + 70u + 1u + 20u + 300u);
  EXPECT_EQ(totals.Of(tree.Path("share/two")).files, 2u);
}

} // namespace
} // namespace trevik::output
