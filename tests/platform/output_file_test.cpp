// Tests of the line output file that hold on every platform: large and empty files, abandoning, starting afresh.
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

// Drives a line writer through Open, WriteLine and Commit, then compares the bytes on disk and the
// names in the folder with what is expected. Lines end in CRLF on every platform. Until Commit
// succeeds, a file that had the name before must stay as it was, and dropping the work must leave
// no extra name. The tests work in folder trees of their own, so a listing shows just what the
// writer left.
TEST(OutputFileTest, WritesFilesLargerThanItsBufferWhole) {
  TempTree tree;
  const std::string path = tree.Path("big.lst");
  std::string expected;
  OutputFile file;
  ASSERT_TRUE(file.Open(path));
  for (int i = 0; i < 50000; ++i) {
    const std::string line = "/some/folder/entry-" + std::to_string(i) + ".txt";
    file.WriteLine(line);
    expected += line + "\r\n";
  }
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(OutputFileTest, EmptyFileIsCreatedOnCommit) {
  TempTree tree;
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("empty.htm")));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(test::Exists(tree.Path("empty.htm")));
  EXPECT_EQ(ReadFileBytes(tree.Path("empty.htm")), "");
}

TEST(OutputFileTest, AbandonLeavesTheOlderFileAndNothingElse) {
  // The byte 0xFF is never valid in UTF-8, so contents that had passed through a text conversion
  // would differ here.
  const std::string older = "older\r\nlist \xff\r\n";
  enum class How { Abandon, Destroy, ReopenElsewhere };
  for (const How how : {How::Abandon, How::Destroy, How::ReopenElsewhere}) {
    SCOPED_TRACE(static_cast<int>(how));
    TempTree tree;
    tree.File("list.lst", older);
    tree.Folder("other");
    {
      OutputFile file;
      ASSERT_TRUE(file.Open(tree.Path("list.lst")));
      file.WriteLine("new contents");
      file.WriteLine(std::string(100000, 'x'));
      if (how == How::Abandon) {
        file.Abandon();
        EXPECT_FALSE(file.Commit());  // nothing left to commit
      }
      // A second Open without Commit must drop the first file's work; the end of the block then
      // drops the second, which is why "other" stays empty too.
      if (how == How::ReopenElsewhere) {
        ASSERT_TRUE(file.Open(tree.Path("other/x")));
      }
    }
    EXPECT_EQ(ReadFileBytes(tree.Path("list.lst")), older);
    EXPECT_EQ(FolderNames(tree.Root()), (std::vector<std::string>{"list.lst", "other"}));
    EXPECT_EQ(FolderNames(tree.Path("other")), std::vector<std::string>{});
  }
}

TEST(OutputFileTest, AbandonedNewFileLeavesNoName) {
  TempTree tree;
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("new.txt")));
  file.WriteLine("line");
  file.Abandon();
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{});
}

TEST(OutputFileTest, OpenAfterAFailureStartsAfresh) {
  TempTree tree;
  OutputFile file;
  // A failed Open must not stick: the next one clears both the failure flag and the error text.
  EXPECT_FALSE(file.Open(tree.Path("missing/a.txt")));
  ASSERT_TRUE(file.Open(tree.Path("a.txt")));
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(file.Error(), "");
  file.WriteLine("ok");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(tree.Path("a.txt")), "ok\r\n");
}

} // namespace
} // namespace trevik::platform
