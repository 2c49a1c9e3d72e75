// Tests of the folder read-ahead: walks through it against walks through the folder reader alone.
#include "listing/read_ahead/folder_read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "listing/read_ahead/walk_through.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using namespace trevik::platform;

using test::TempTree;

using namespace test_walk;

TEST(FolderReadAheadTest, WalkSeesWhatItWouldSeeWithoutWorkersForAnyWorkersAndBounds) {
  TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 3});
  const Lines expected = DirectWalk(tree.Root());
  ASSERT_GT(expected.size(), 1000u);
  struct Case {
    unsigned workers;
    ReadAheadBounds bounds;
  };
  for (const Case& c : {Case{0, {}}, Case{1, {}}, Case{3, {}}, Case{16, {}}, Case{4, {.folders = 1, .bytes = 1}},
                        Case{4, {.folders = 3, .bytes = std::size_t{1} << 30}}, Case{2, {.folders = 1000, .bytes = 2000}}}) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + ", bounds " + std::to_string(c.bounds.folders) + " folders " +
                 std::to_string(c.bounds.bytes) + " bytes");
    FolderReadAhead readAhead(c.workers, EntersAtAnyDepth(), c.bounds);
    ExpectSameWalk(expected, WalkThrough(readAhead, tree.Root()));
    if (c.workers == 0) {
      EXPECT_EQ(readAhead.FoldersReadAhead(), 0u);
    }
  }
}

// The sub-folders of the root are planned once the root is read; the walk
// then waits for the workers to read them, so that it surely takes their reads.
TEST(FolderReadAheadTest, FoldersReadByWorkersAreHandedToTheWalkInItsOrder) {
  TempTree tree;
  for (const char* name : {"b", "a", "c", "日本", "d"}) {
    tree.File(std::string(name) + "/one.txt");
    tree.File(std::string(name) + "/deeper/two.txt");
  }
  const Lines expected = DirectWalk(tree.Root());
  FolderReadAhead readAhead(4, EntersAtAnyDepth());
  const Lines actual = WalkThrough(readAhead, tree.Root(), [&](const std::string& path) {
    if (path != tree.Root()) {
      ASSERT_TRUE(Eventually([&] { return readAhead.FoldersReadAhead() >= 5; }));
    }
  });
  ExpectSameWalk(expected, actual);
  EXPECT_GE(readAhead.FoldersReadAhead(), 5u);
}

TEST(FolderReadAheadTest, StopLeavesTheWalkToReadTheRestItself) {
  TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 11});
  const Lines expected = DirectWalk(tree.Root());
  for (const int stopAt : {1, 2, 5, 40}) {
    SCOPED_TRACE("stopped before folder " + std::to_string(stopAt));
    FolderReadAhead readAhead(6, EntersAtAnyDepth());
    int opened = 0;
    std::size_t readAtStop = 0;
    const Lines actual = WalkThrough(readAhead, tree.Root(), [&](const std::string&) {
      if (++opened != stopAt) return;
      readAhead.Stop();
      readAtStop = readAhead.FoldersReadAhead();
      readAhead.Stop();  // twice is harmless
    });
    ExpectSameWalk(expected, actual);
    // No folder is begun after the stop (one may still be at its first entry
    // when the stop comes, which it then puts down).
    EXPECT_LE(readAhead.FoldersReadAhead(), readAtStop + 6);
  }
}

} // namespace
} // namespace trevik::listing
