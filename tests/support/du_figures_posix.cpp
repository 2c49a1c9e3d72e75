// du's figures of a folder, less the folders' and links' own, from du and find run by the shell; a tree to hold them to.
#include "support/du_figures.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "support/command.h"

namespace trevik::test {

// Gets the figures of a folder's regular files by subtraction: du totals every entry, find totals
// the folders and links, and the difference is what remains. The second function lays out a tree
// whose hard links, sparse file, hidden folder and symbolic links each put a different counting
// rule to the test.
DuFigures DuFiguresOf(const std::string& folder) {
  const auto number = [](const std::vector<std::string>& argv) -> std::uint64_t {
    const CommandResult r = RunCommand(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? std::stoull(r.out) : 0;
  };
  const std::string quoted = "'" + folder + "'";
  const std::uint64_t bytes = number({"sh", "-c", "du --apparent-size -b -s " + quoted + " | cut -f1"});
  const std::uint64_t inodes = number({"sh", "-c", "du --inodes -s " + quoted + " | cut -f1"});
  const std::uint64_t otherBytes = number(
      {"sh", "-c", "find " + quoted + " \\( -type d -o -type l \\) -printf '%s\\n' | awk '{s+=$1} END {print s+0}'"});
  const std::uint64_t others = number({"sh", "-c", "find " + quoted + " \\( -type d -o -type l \\) | wc -l"});
  // For the tree laid out below, du counts 20 inodes and find 9 folders and 2 links, which leaves
  // 9 files.
  return DuFigures{inodes - others, bytes - otherBytes};
}

void LayTotalsTree(TempTree& tree) {
  tree.File("share/a.txt", "12345");
  tree.File("share/one/b.txt", std::string(1000, 'b'));
  ASSERT_EQ(::link(tree.Path("share/one/b.txt").c_str(), tree.Path("share/one/b-again.txt").c_str()), 0);
  tree.Folder("share/two");
  ASSERT_EQ(::link(tree.Path("share/one/b.txt").c_str(), tree.Path("share/two/b-third.txt").c_str()), 0);
  const int fd = ::open(tree.Path("share/two/sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Lengthens the empty file to 3 << 20 = 3145728 bytes without writing data, so a count by
  // allocated blocks would fall far short of its length.
  ASSERT_EQ(::ftruncate(fd, 3 << 20), 0);
  ::close(fd);
  tree.File("share/.hidden/c.txt", "ccc");
  tree.File("share/.hidden/deep/d.txt", "dddd");
  tree.File("share/skipped/e.txt", std::string(70, 'e'));
  tree.File("share/skipped/inner/e2.txt", "e");
  tree.File("share/one/deeper/f.txt", std::string(20, 'f'));
  tree.File("share/one/deeper/inner/g.txt", std::string(300, 'g'));
  // The fourth name of one 1000-byte file: counted by name it would give 4000 bytes, counted by
  // inode 1000.
  ASSERT_EQ(::link(tree.Path("share/one/b.txt").c_str(), tree.Path("share/one/deeper/inner/b-fourth.txt").c_str()),
            0);
  tree.Link("share/link-to-a", "a.txt");
  tree.Link("share/link-to-one", "one");
}

} // namespace trevik::test
