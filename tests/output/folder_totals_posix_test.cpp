// Tests of the folder totals against du on a tree with hard links, a sparse file, a link and a hidden folder.
#include "output/folder_totals.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/temp_tree.h"

namespace trevik::output {
namespace {

// du's figures for `folder`: `du --apparent-size -b` counts every entry once
// by its apparent size (a hard-linked file once in the tree it walks, a
// sparse file by its length, a folder and a link by their own sizes); the
// totals count regular files alone, so the folders' and links' own sizes
// and numbers (from find) are taken off du's.
FolderTotal DuFigures(const std::string& folder) {
  const auto number = [](const std::vector<std::string>& argv) {
    const test::CommandResult r = test::RunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return std::stoull(r.out);
  };
  const std::string quoted = "'" + folder + "'";
  const std::uint64_t bytes = number({"sh", "-c", "du --apparent-size -b -s " + quoted + " | cut -f1"});
  const std::uint64_t inodes = number({"sh", "-c", "du --inodes -s " + quoted + " | cut -f1"});
  const std::uint64_t otherBytes =
      number({"sh", "-c", "find " + quoted + " \\( -type d -o -type l \\) -printf '%s\\n' | awk '{s+=$1} END {print s+0}'"});
  const std::uint64_t others = number({"sh", "-c", "find " + quoted + " \\( -type d -o -type l \\) | wc -l"});
  return FolderTotal{inodes - others, bytes - otherBytes};
}

TEST(FolderTotals, AgreeWithDuOnHardLinksSparseFilesLinksAndHiddenFolders) {
  test::TempTree tree;
  tree.File("share/a.txt", "12345");
  tree.File("share/one/b.txt", std::string(1000, 'b'));
  tree.File("share/.hidden/c.txt", "ccc");
  // Two names of one file in one folder, and a third in a sibling folder:
  // counted once in each folder that holds a name of it, once above them.
  ASSERT_EQ(::link(tree.Path("share/one/b.txt").c_str(), tree.Path("share/one/b-again.txt").c_str()), 0);
  tree.Folder("share/two");
  ASSERT_EQ(::link(tree.Path("share/one/b.txt").c_str(), tree.Path("share/two/b-third.txt").c_str()), 0);
  // A sparse file counts by its length, not by the blocks it holds.
  const int fd = ::open(tree.Path("share/two/sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 3 << 20), 0);
  ::close(fd);
  // A link to a file and one to a folder: neither is a file, neither entered.
  tree.Link("share/link-to-a", "a.txt");
  tree.Link("share/link-to-one", "one");

  FolderTotals totals;
  for (const char* folder : {"share", "share/one", "share/two", "share/.hidden"}) {
    SCOPED_TRACE(folder);
    const FolderTotal expected = DuFigures(tree.Path(folder));
    const FolderTotal got = totals.Of(tree.Path(std::string(folder) + "/"));
    EXPECT_EQ(got.files, expected.files);
    EXPECT_EQ(got.bytes, expected.bytes);
  }
  // The figures themselves, so that the test does not rest on du alone: 5 +
  // 1000 (b once) + 3 + 3 MiB in four files at the top.
  const FolderTotal top = totals.Of(tree.Path("share"));
  EXPECT_EQ(top.files, 4u);
  EXPECT_EQ(top.bytes, 5u + 1000u + 3u + (3u << 20));
  EXPECT_EQ(totals.Of(tree.Path("share/one")).files, 1u);
}

} // namespace
} // namespace trevik::output
