// Tests of the line output file on POSIX: exact bytes, atomic replace, modes, the umask and reported failures.
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::platform {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class UmaskGuard {
public:
  explicit UmaskGuard(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(saved_); }

private:
  mode_t saved_;
};

TEST(OutputFileTest, WritesTheLinesExactlyWithCrLf) {
  TempTree tree;
  const std::string path = tree.Path("out.txt");
  OutputFile file;
  ASSERT_TRUE(file.Open(path)) << file.Error();
  file.WriteLine("abc");
  file.Write("x");
  file.Write("");
  file.Write("y");
  file.EndLine();
  file.WriteLine("");
  file.WriteLine("日本語 \xff\xfe name");
  file.Write("no line end");
  EXPECT_FALSE(file.Failed());
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(path), "abc\r\nxy\r\n\r\n日本語 \xff\xfe name\r\nno line end");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(file.Error(), "");
}

TEST(OutputFileTest, FinalNameAppearsOnlyAtCommit) {
  TempTree tree;
  tree.File("out.txt", "older list\r\n");
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("out.txt")));
  file.WriteLine(std::string(200000, 'n'));  // more than a buffer, so some bytes are on disk
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), "older list\r\n");
  const std::vector<std::string> during = FolderNames(tree.Root());
  ASSERT_EQ(during.size(), 2u);
  // The temporary file is hidden and lives beside the final name.
  EXPECT_EQ(during[0].substr(0, 9), ".out.txt.");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), std::string(200000, 'n') + "\r\n");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFileTest, NewFileGetsTheModeLessTheUmask) {
  const struct Case {
    mode_t umask;
    unsigned mode;
  } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.umask);
    TempTree tree;
    UmaskGuard guard(c.umask);
    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("new.txt")));
    file.WriteLine("x");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ModeOf(tree.Path("new.txt")), c.mode);
    // The umask was read, not changed.
    const mode_t now = ::umask(c.umask);
    EXPECT_EQ(now, c.umask);
  }
}

TEST(OutputFileTest, ReplacedFileKeepsItsMode) {
  for (const unsigned older : {0640u, 0600u, 0444u, 0664u}) {
    SCOPED_TRACE(older);
    TempTree tree;
    UmaskGuard guard(022);
    tree.File("list.txt", "old");
    tree.Mode("list.txt", older);
    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("list.txt")));
    file.WriteLine("new");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "new\r\n");
    EXPECT_EQ(ModeOf(tree.Path("list.txt")), older);
  }
}

TEST(OutputFileTest, FailureToCreateIsReportedWithTheSystemsReason) {
  TempTree tree;
  tree.File("file");
  tree.Folder("folder");
  const struct Case {
    const char* what;
    std::string path;
    int error;
  } cases[] = {
      {"missing folder", tree.Path("missing/out.txt"), ENOENT},
      {"a file on the way", tree.Path("file/out.txt"), ENOTDIR},
      {"a name too long", tree.Path(std::string(300, 'n') + ".txt"), ENAMETOOLONG},
      {"a name with a NUL byte", tree.Path(std::string("a\0b.txt", 7)), EINVAL},
      {"a folder path without a name", tree.Path("folder/"), EISDIR},
      {"empty path", "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputFile file;
    EXPECT_FALSE(file.Open(c.path));
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.Error(), std::strerror(c.error));
    // Once failed, writes do nothing and the reason stays the first one.
    file.WriteLine("ignored");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), std::strerror(c.error));
  }
  EXPECT_EQ(FolderNames(tree.Root()), (std::vector<std::string>{"file", "folder"}));
  EXPECT_EQ(FolderNames(tree.Path("folder")), std::vector<std::string>{});
}

TEST(OutputFileTest, ReadOnlyFolderRefusesAnUnprivilegedWriter) {
  TempTree tree;
  tree.Folder("ro");
  tree.File("ro/list.txt", "older");
  tree.OpenToEveryone();
  tree.Mode("ro", 0555);
  std::string why;
  const auto result = test::RunUnprivileged(
      [&] {
        OutputFile file;
        const bool opened = file.Open(tree.Path("ro/list.txt"));
        return std::string(opened ? "opened" : "refused") + "|" + file.Error();
      },
      &why);
  if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
  EXPECT_EQ(*result, std::string("refused|") + std::strerror(EACCES));
  EXPECT_EQ(ReadFileBytes(tree.Path("ro/list.txt")), "older");
  EXPECT_EQ(FolderNames(tree.Path("ro")), std::vector<std::string>{"list.txt"});
}

TEST(OutputFileTest, WriteFailureKeepsTheOlderFileAndRemovesTheTemporary) {
  TempTree tree;
  const std::string older = "the older list\r\n";
  tree.File("list.txt", older);
  tree.OpenToEveryone();
  std::string why;
  // A file size limit fails the writes as a full disk would, without needing one.
  const auto result = test::RunUnprivileged(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
        OutputFile file;
        if (!file.Open(tree.Path("list.txt"))) return "open failed: " + file.Error();
        for (int i = 0; i < 20000; ++i) file.WriteLine("a line of the new list that will not fit");
        const bool failedBefore = file.Failed();
        const bool committed = file.Commit();
        return std::string(failedBefore ? "failed" : "fine") + "|" + (committed ? "committed" : "refused") + "|" +
               file.Error();
      },
      &why);
  if (!result) GTEST_SKIP() << "cannot run the writer in a child process: " << why;
  EXPECT_EQ(*result, std::string("failed|refused|") + std::strerror(EFBIG));
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), older);
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
}

TEST(OutputFileTest, RenamingOverAFolderFailsAndReports) {
  TempTree tree;
  tree.File("list.txt/inside", "keep");
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("list.txt")));
  file.WriteLine("new");
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Error(), std::strerror(EISDIR));
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt/inside")), "keep");
}

TEST(OutputFileTest, WritingWithoutOpenIsAFailure) {
  OutputFile file;
  file.WriteLine("nowhere");
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Error(), std::strerror(EBADF));
  EXPECT_FALSE(file.Commit());
}

} // namespace
} // namespace trevik::platform
