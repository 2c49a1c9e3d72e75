// Tests of the line output file on POSIX: exact bytes, atomic replace, links, modes, owners and reported failures.
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/encodings.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::platform {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

unsigned ModeOf(const std::string& path) { return StatOf(path).st_mode & 07777; }

std::string LinkTarget(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string("(no link)") : std::string(buffer, static_cast<std::size_t>(n));
}

// True when a temporary file in `folder` can go without a name: the system
// makes unnamed files there and /proc can link one in.
bool MakesUnnamedFiles(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  const bool linkable = ::lstat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &st) == 0;
  ::close(fd);
  return linkable;
}

// True when `names` is `kept` and, besides, at most the one hidden temporary
// file of `name` that says plainly what it is (".NAME.trevik-partial-XXXXXX").
bool KeptAndOnePartial(const std::vector<std::string>& names, const std::vector<std::string>& kept,
                       const std::string& name) {
  std::vector<std::string> rest;
  int partials = 0;
  for (const std::string& n : names) {
    const std::string stem = "." + name + ".trevik-partial-";
    if (n.size() == stem.size() + 6 && n.compare(0, stem.size(), stem) == 0)
      ++partials;
    else
      rest.push_back(n);
  }
  return partials == 1 && rest == kept;
}

// Runs `body` in a child with a mount namespace of its own, where /proc is
// hidden when asked; "no namespace: why" when the system will not give one.
std::optional<std::string> InMountNamespace(bool hideProc, const std::function<std::string()>& body,
                                            std::string* why) {
  return test::RunInChild(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("no namespace: unshare: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return std::string("no namespace: private mounts: ") + std::strerror(errno);
        if (hideProc && ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
          return std::string("no namespace: hiding /proc: ") + std::strerror(errno);
        return body();
      },
      test::Privileges::Keep, why);
}

// What Commit() of an opened file gave, for a child to hand back.
std::string CommitOutcome(OutputFile& file) {
  const bool committed = file.Commit();
  return std::string("opened|") + (committed ? "committed|" : "refused|") + file.Error();
}

// Writes "new" into `path` as user 65534: "refused|why" when it cannot be
// opened, else what Commit() gave.
std::optional<std::string> WriteAsNobody(const std::string& path, std::string* why) {
  return test::RunUnprivileged(
      [&] {
        OutputFile file;
        if (!file.Open(path)) return "refused|" + file.Error();
        file.WriteLine("new");
        return CommitOutcome(file);
      },
      why);
}

bool NoNamespace(const std::optional<std::string>& result) {
  return result && result->rfind("no namespace", 0) == 0;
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
  file.WriteLine("one", "", " line");
  file.Write("no line end");
  EXPECT_FALSE(file.Failed());
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(path),
            "abc\r\nxy\r\n\r\n日本語 \xff\xfe name\r\none line\r\nno line end");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(file.Error(), "");
}

// Lines hold names as the file system gives them, already in the system code
// page, and field texts already brought into it: a conversion here would turn
// EUC-JP that happens to be valid UTF-8 into other characters.
TEST(OutputFileTest, LinesKeepTheirBytesInEveryLocale) {
  std::vector<std::string> lines = {"raw \xff name \x8e"};
  for (const std::string& name : test::NamesInManyEncodings()) lines.push_back("/data/" + name);
  for (const test::TestLocale& locale : test::LocalesOfManyCodePages()) {
    SCOPED_TRACE(locale.Name());
    TempTree tree;
    test::LocaleGuard guard;
    std::string why;
    ASSERT_TRUE(test::TakeLocale(guard, tree, locale, &why)) << why;
    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("list.txt"))) << file.Error();
    std::string expected;
    for (const std::string& line : lines) {
      file.WriteLine(line);
      expected += line + "\r\n";
    }
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), expected);
  }
}

// Past its buffer, and past the stretches after which the file's data is
// handed to the disk ahead of the commit.
TEST(OutputFileTest, WritesFilesLargerThanItsBufferWhole) {
  for (const int lines : {50000, 700000}) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    TempTree tree;
    const std::string path = tree.Path("big.lst");
    std::string expected;
    OutputFile file;
    ASSERT_TRUE(file.Open(path));
    for (int i = 0; i < lines; ++i) {
      const std::string line = "/some/folder/entry-" + std::to_string(i) + ".txt";
      file.WriteLine(line);
      expected += line + "\r\n";
    }
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFileBytes(path), expected);
  }
}

TEST(OutputFileTest, EmptyFileIsCreatedOnCommit) {
  TempTree tree;
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("empty.htm")));
  ASSERT_TRUE(file.Commit());
  EXPECT_TRUE(test::Exists(tree.Path("empty.htm")));
  EXPECT_EQ(ReadFileBytes(tree.Path("empty.htm")), "");
}

TEST(OutputFileTest, FinalNameAppearsOnlyAtCommit) {
  TempTree tree;
  tree.File("out.txt", "older list\r\n");
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("out.txt")));
  file.WriteLine(std::string(200000, 'n'));  // more than a buffer, so some bytes are on disk
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), "older list\r\n");
  const std::vector<std::string> during = FolderNames(tree.Root());
  if (MakesUnnamedFiles(tree.Root())) {
    EXPECT_EQ(during, std::vector<std::string>{"out.txt"});
  } else {
    EXPECT_TRUE(KeptAndOnePartial(during, {"out.txt"}, "out.txt")) << ::testing::PrintToString(during);
  }
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), std::string(200000, 'n') + "\r\n");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFileTest, WithoutUnnamedFilesTheTemporaryFileSaysWhatItIs) {
  TempTree tree;
  tree.File("out.txt", "older list\r\n");
  std::string why;
  // Without /proc an unnamed file may not be linked in, so a named one is used.
  const auto result = InMountNamespace(
      true,
      [&] {
        OutputFile file;
        if (!file.Open(tree.Path("out.txt"))) return "open: " + file.Error();
        file.WriteLine(std::string(200000, 'n'));
        const std::vector<std::string> during = FolderNames(tree.Root());
        if (!KeptAndOnePartial(during, {"out.txt"}, "out.txt")) return "during: " + ::testing::PrintToString(during);
        if (!file.Commit()) return "commit: " + file.Error();
        return std::string("committed");
      },
      &why);
  if (NoNamespace(result)) GTEST_SKIP() << *result;
  ASSERT_TRUE(result) << why;
  EXPECT_EQ(*result, "committed");
  EXPECT_EQ(ReadFileBytes(tree.Path("out.txt")), std::string(200000, 'n') + "\r\n");
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"out.txt"});
}

// A process killed outright (SIGKILL) cannot clean up: where the system has
// unnamed files nothing at all is left, elsewhere one file whose name says
// what it is, and the older list either way.
TEST(OutputFileTest, AKilledWriterLeavesTheOlderFileAndAtMostAPlainlyNamedPartial) {
  for (const bool hideProc : {false, true}) {
    SCOPED_TRACE(hideProc ? "/proc hidden" : "/proc visible");
    TempTree tree;
    tree.File("list.txt", "older\r\n");
    std::string why;
    const auto result = InMountNamespace(
        hideProc,
        [&] {
          int ready[2];
          if (::pipe(ready) != 0) return std::string("pipe failed");
          const pid_t writer = ::fork();
          // Never a number to signal: -1 would reach every process this one may.
          if (writer < 0) return std::string("fork failed");
          if (writer == 0) {
            OutputFile file;
            if (!file.Open(tree.Path("list.txt"))) _exit(1);
            for (int i = 0; i < 5000; ++i) file.WriteLine("a line of the new list that is being written now");
            const char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1) _exit(2);
            for (;;) ::pause();
          }
          ::close(ready[1]);
          char byte = 0;
          const bool wrote = ::read(ready[0], &byte, 1) == 1;
          const bool unnamed = MakesUnnamedFiles(tree.Root());
          ::kill(writer, SIGKILL);
          int status = 0;
          ::waitpid(writer, &status, 0);
          if (!wrote) return std::string("the writer did not start");
          return std::string(unnamed ? "unnamed" : "named");
        },
        &why);
    if (NoNamespace(result)) GTEST_SKIP() << *result;
    ASSERT_TRUE(result) << why;
    EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "older\r\n");
    const std::vector<std::string> left = FolderNames(tree.Root());
    if (*result == "unnamed") {
      EXPECT_EQ(left, std::vector<std::string>{"list.txt"});
    } else {
      EXPECT_EQ(*result, "named");
      EXPECT_TRUE(KeptAndOnePartial(left, {"list.txt"}, "list.txt")) << ::testing::PrintToString(left);
    }
    if (hideProc) {
      EXPECT_EQ(*result, "named");
    }
  }
}

TEST(OutputFileTest, AbandonLeavesTheOlderFileAndNothingElse) {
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

TEST(OutputFileTest, AFolderThatTakesNoNewFileRefusesAFileThatCannotBeWritten) {
  const struct Case {
    const char* what;
    bool olderFile;
    unsigned olderMode;
  } cases[] = {
      {"no older file", false, 0},
      {"a read-only older file", true, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.Folder("ro");
    if (c.olderFile) tree.File("ro/list.txt", "older");
    tree.OpenToEveryone();
    if (c.olderFile) tree.Mode("ro/list.txt", c.olderMode);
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
    if (c.olderFile) {
      EXPECT_EQ(ReadFileBytes(tree.Path("ro/list.txt")), "older");
    }
    EXPECT_EQ(FolderNames(tree.Path("ro")), c.olderFile ? std::vector<std::string>{"list.txt"}
                                                        : std::vector<std::string>{});
  }
}

// A file that can be written in a folder that takes no new file is written
// into, as a plain open would, but only at the commit, once the whole list
// is made elsewhere: until then the older list is there whole.
TEST(OutputFileTest, AWritableFileInAFolderThatTakesNoNewFileGetsTheListOnlyAtTheCommit) {
  const std::string older = "the older list\r\n";
  const std::string big(100000, 'b');  // more than a buffer: some of it reaches the file
  enum class End { Commit, AbandonEarly, AbandonLate, FailLate };
  const struct Case {
    const char* what;
    End end;
    std::string result;
    std::string contents;
  } cases[] = {
      {"committed", End::Commit, "opened|committed|", "new\r\n" + big + "\r\n"},
      {"abandoned before the first buffer", End::AbandonEarly, "opened|abandoned|", older},
      {"abandoned after it", End::AbandonLate, "opened|abandoned|", older},
      {"failed after it", End::FailLate, std::string("opened|refused|") + std::strerror(EFBIG), older},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.File("ro/list.txt", older);
    tree.OpenToEveryone();
    tree.Mode("ro/list.txt", 0666);
    tree.Mode("ro", 0555);
    const ino_t inode = StatOf(tree.Path("ro/list.txt")).st_ino;
    std::string why;
    const auto result = test::RunUnprivileged(
        [&] {
          std::signal(SIGXFSZ, SIG_IGN);
          if (c.end == End::FailLate) {
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
          }
          OutputFile file;
          if (!file.Open(tree.Path("ro/list.txt"))) return "refused at open|" + file.Error();
          file.WriteLine("new");
          if (c.end == End::AbandonEarly) {
            file.Abandon();
            return std::string("opened|abandoned|");
          }
          file.WriteLine(big);
          if (c.end == End::AbandonLate) {
            file.Abandon();
            return std::string("opened|abandoned|");
          }
          return CommitOutcome(file);
        },
        &why);
    if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(ReadFileBytes(tree.Path("ro/list.txt")), c.contents);
    EXPECT_EQ(FolderNames(tree.Path("ro")), std::vector<std::string>{"list.txt"});
    // The same file, with its mode: nothing was replaced.
    EXPECT_EQ(StatOf(tree.Path("ro/list.txt")).st_ino, inode);
    EXPECT_EQ(ModeOf(tree.Path("ro/list.txt")), 0666u);
  }
}

// In a sticky folder such as /tmp only a file's owner may replace it; the
// rename would fail after the whole list was written.
TEST(OutputFileTest, SomeoneElsesWritableFileInAStickyFolderIsWrittenInPlace) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "needs root to give the file to another user";
  const struct Case {
    unsigned mode;
    std::string result;
    std::string contents;
  } cases[] = {
      {0666, "opened|committed|", "new\r\n"},
      // Refused as a plain open of it would be: the writer may not write it.
      {0644, std::string("refused|") + std::strerror(EACCES), "older"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempTree tree;
    tree.File("sticky/list.txt", "older");
    tree.OpenToEveryone();
    tree.Mode("sticky", 01777);
    tree.Mode("sticky/list.txt", c.mode);
    const ino_t inode = StatOf(tree.Path("sticky/list.txt")).st_ino;
    std::string why;
    const auto result = WriteAsNobody(tree.Path("sticky/list.txt"), &why);
    if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(ReadFileBytes(tree.Path("sticky/list.txt")), c.contents);
    EXPECT_EQ(FolderNames(tree.Path("sticky")), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(StatOf(tree.Path("sticky/list.txt")).st_ino, inode);
    EXPECT_EQ(StatOf(tree.Path("sticky/list.txt")).st_uid, 0u);
  }
}

// Someone else's file that the writer may not write stays theirs, even in a
// folder where the writer could rename over it: a plain open of it would be
// refused.
TEST(OutputFileTest, SomeoneElsesFileTheWriterMayNotWriteIsRefusedWhereverItIs) {
  const struct Case {
    const char* what;
    bool writersOwn;  // else root's
    unsigned mode;
    std::string result;
    std::string contents;
  } cases[] = {
      // One's own: replaced and still read-only, as on every platform.
      {"one's own read-only file", true, 0444, "opened|committed|", "new\r\n"},
      {"someone else's file", false, 0644, std::string("refused|") + std::strerror(EACCES), "older"},
      {"someone else's writable file", false, 0666, "opened|committed|", "new\r\n"},
      {"one's own writable file", true, 0644, "opened|committed|", "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.File("open/list.txt", "older");
    tree.OpenToEveryone();  // a folder that everyone may write, without the sticky bit
    tree.Mode("open/list.txt", c.mode);
    if (test::HasPrivileges() && c.writersOwn) {
      ASSERT_EQ(::chown(tree.Path("open/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
    } else if (!test::HasPrivileges() && !c.writersOwn) {
      GTEST_SKIP() << "needs root to make a file someone else's";
    }
    std::string why;
    const auto result = WriteAsNobody(tree.Path("open/list.txt"), &why);
    if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(ReadFileBytes(tree.Path("open/list.txt")), c.contents);
    EXPECT_EQ(ModeOf(tree.Path("open/list.txt")), c.mode);
    EXPECT_EQ(FolderNames(tree.Path("open")), std::vector<std::string>{"list.txt"});
  }
}

TEST(OutputFileTest, AReadOnlyMountIsReportedAsSuch) {
  TempTree tree;
  tree.File("mnt/list.txt", "older");
  std::string why;
  const auto result = InMountNamespace(
      false,
      [&] {
        const std::string folder = tree.Path("mnt");
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
          return std::string("no namespace: read-only bind mount: ") + std::strerror(errno);
        OutputFile file;
        const bool opened = file.Open(tree.Path("mnt/list.txt"));
        return std::string(opened ? "opened" : "refused") + "|" + file.Error();
      },
      &why);
  if (NoNamespace(result)) GTEST_SKIP() << *result;
  ASSERT_TRUE(result) << why;
  EXPECT_EQ(*result, std::string("refused|") + std::strerror(EROFS));
  EXPECT_EQ(ReadFileBytes(tree.Path("mnt/list.txt")), "older");
}

TEST(OutputFileTest, AnOutputThatIsALinkReplacesWhatItLeadsToAndStaysALink) {
  const struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, target as written
    std::string real;                                       // the file the links lead to
    bool realExists;
  } cases[] = {
      {"relative, same folder", {{"out/list.txt", "real.txt"}}, "out/real.txt", true},
      {"relative, another folder", {{"out/list.txt", "../data/real.txt"}}, "data/real.txt", true},
      {"absolute", {{"out/list.txt", "ABS:data/real.txt"}}, "data/real.txt", true},
      {"a chain of two", {{"out/list.txt", "hop.txt"}, {"out/hop.txt", "../data/real.txt"}}, "data/real.txt", true},
      {"to a file not there yet", {{"out/list.txt", "../data/new.txt"}}, "data/new.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    UmaskGuard guard(022);
    tree.Folder("out");
    tree.Folder("data");
    if (c.realExists) {
      tree.File(c.real, "older");
      tree.Mode(c.real, 0640);
    }
    std::vector<std::string> targets;
    for (const auto& [name, target] : c.links) {
      const std::string written = target.rfind("ABS:", 0) == 0 ? tree.Path(target.substr(4)) : target;
      tree.Link(name, written);
      targets.push_back(written);
    }
    const std::vector<std::string> outBefore = FolderNames(tree.Path("out"));
    std::vector<std::string> dataAfter = FolderNames(tree.Path("data"));
    if (!c.realExists) dataAfter = {"new.txt"};

    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("out/list.txt"))) << file.Error();
    file.WriteLine("new");
    ASSERT_TRUE(file.Commit()) << file.Error();

    for (std::size_t k = 0; k < c.links.size(); ++k) {
      EXPECT_TRUE(S_ISLNK(StatOf(tree.Path(c.links[k].first)).st_mode)) << c.links[k].first;
      EXPECT_EQ(LinkTarget(tree.Path(c.links[k].first)), targets[k]);
    }
    EXPECT_EQ(ReadFileBytes(tree.Path(c.real)), "new\r\n");
    EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "new\r\n");
    EXPECT_EQ(ModeOf(tree.Path(c.real)), c.realExists ? 0640u : 0644u);
    EXPECT_EQ(FolderNames(tree.Path("out")), outBefore);
    EXPECT_EQ(FolderNames(tree.Path("data")), dataAfter);
  }
}

TEST(OutputFileTest, ALoopOfLinksIsRefused) {
  TempTree tree;
  tree.Link("a.txt", "b.txt");
  tree.Link("b.txt", "a.txt");
  OutputFile file;
  EXPECT_FALSE(file.Open(tree.Path("a.txt")));
  EXPECT_EQ(file.Error(), std::strerror(ELOOP));
  EXPECT_EQ(FolderNames(tree.Root()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(LinkTarget(tree.Path("a.txt")), "b.txt");
}

TEST(OutputFileTest, RootKeepsTheOwnerGroupAndModeOfAReplacedFile) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "only root may give a file to another user";
  const struct Case {
    uid_t uid;
    gid_t gid;
    unsigned mode;
    unsigned kept;  // never a set-id or sticky bit: a list is no program
  } cases[] = {
      {test::kNobodyId, test::kNobodyId, 0644, 0644},
      {1234, 5678, 0600, 0600},
      {test::kNobodyId, 0, 02664, 0664},
      {0, test::kNobodyId, 04755, 0755},
      {test::kNobodyId, test::kNobodyId, 07777, 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uid) + ":" + std::to_string(c.gid) + " " + std::to_string(c.mode));
    TempTree tree;
    tree.File("list.txt", "older");
    ASSERT_EQ(::chown(tree.Path("list.txt").c_str(), c.uid, c.gid), 0);
    tree.Mode("list.txt", c.mode);
    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("list.txt")));
    file.WriteLine("new");
    ASSERT_TRUE(file.Commit()) << file.Error();
    const struct stat st = StatOf(tree.Path("list.txt"));
    EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "new\r\n");
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, c.kept);
  }
}

// Replacing makes a new file; a second name of the older one keeps the older
// list (the README says so).
TEST(OutputFileTest, ReplacingSplitsAHardLink) {
  TempTree tree;
  tree.File("list.txt", "older");
  ASSERT_EQ(::link(tree.Path("list.txt").c_str(), tree.Path("second.txt").c_str()), 0);
  OutputFile file;
  ASSERT_TRUE(file.Open(tree.Path("list.txt")));
  file.WriteLine("new");
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), "new\r\n");
  EXPECT_EQ(ReadFileBytes(tree.Path("second.txt")), "older");
  EXPECT_EQ(StatOf(tree.Path("second.txt")).st_nlink, 1u);
}

// Writes over a "list.txt" that holds `older`, in a child process without
// privileges whose files may grow to `limit` bytes: a file size limit fails
// the writes as a full disk would, without needing one. What `body` returns
// of the opened file, or nothing when the child could not run (`why`).
std::optional<std::string> WriteUnderSizeLimit(TempTree& tree, const std::string& older, rlim_t limit,
                                               const std::function<std::string(OutputFile&)>& body, std::string* why) {
  tree.File("list.txt", older);
  tree.OpenToEveryone();
  return test::RunUnprivileged(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return std::string("setrlimit failed");
        OutputFile file;
        if (!file.Open(tree.Path("list.txt"))) return "open failed: " + file.Error();
        return body(file);
      },
      why);
}

// Past its first MiB a file is written in the background; a failure there
// is still known before the end of a long list, is there at once for every
// later look, and the commit reports it with the system's reason.
TEST(OutputFileTest, WriteFailureOfALargeFileIsKnownSoonAfterAndAtTheCommit) {
  TempTree tree;
  const std::string older = "the older list\r\n";
  std::string why;
  const auto result = WriteUnderSizeLimit(tree, older, 3 << 20, [](OutputFile& file) {
    const std::string line(100, 'x');
    constexpr int kLines = 400000;  // 40 MB, far past the limit
    int failedAt = -1;
    bool changedBack = false;
    for (int i = 0; i < kLines; ++i) {
      file.WriteLine(line);
      if (file.Failed() && failedAt < 0) failedAt = i;
      if (failedAt >= 0 && !file.Failed()) changedBack = true;
    }
    const bool committed = file.Commit();
    if (failedAt < 0) return std::string("no failure before the commit");
    // The limit falls in line 31457; known within a few MiB of it.
    const bool soon = failedAt < 31457 + 100000;
    return std::string(soon ? "soon" : "late:" + std::to_string(failedAt)) + "|" + (changedBack ? "changed back" : "kept") +
           "|" + (committed ? "committed" : "refused") + "|" + file.Error();
  }, &why);
  if (!result) GTEST_SKIP() << "cannot run the writer in a child process: " << why;
  EXPECT_EQ(*result, std::string("soon|kept|refused|") + std::strerror(EFBIG));
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), older);
  EXPECT_EQ(FolderNames(tree.Root()), std::vector<std::string>{"list.txt"});
}

TEST(OutputFileTest, WriteFailureKeepsTheOlderFileAndRemovesTheTemporary) {
  TempTree tree;
  const std::string older = "the older list\r\n";
  std::string why;
  const auto result = WriteUnderSizeLimit(tree, older, 4096, [](OutputFile& file) {
    for (int i = 0; i < 20000; ++i) file.WriteLine("a line of the new list that will not fit");
    const bool failedBefore = file.Failed();
    const bool committed = file.Commit();
    return std::string(failedBefore ? "failed" : "fine") + "|" + (committed ? "committed" : "refused") + "|" +
           file.Error();
  }, &why);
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

TEST(OutputFileTest, OpenAfterAFailureStartsAfresh) {
  TempTree tree;
  OutputFile file;
  EXPECT_FALSE(file.Open(tree.Path("missing/a.txt")));
  ASSERT_TRUE(file.Open(tree.Path("a.txt")));
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(file.Error(), "");
  file.WriteLine("ok");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(tree.Path("a.txt")), "ok\r\n");
}

// A link made by `uid` at `relative` in `tree`, leading to `target`.
void LinkOf(TempTree& tree, const std::string& relative, const std::string& target, uid_t uid) {
  tree.Link(relative, target);
  ASSERT_EQ(::lchown(tree.Path(relative).c_str(), uid, uid), 0) << relative;
}

std::string NotFollowing(const std::string& link) {
  return "not following " + link + ", another user's link in a sticky folder that everyone may write";
}

// As the kernel would with fs.protected_symlinks, whatever it is set to: in a
// sticky folder that everyone may write, a link is followed only when it is
// the writer's or the folder owner's, at the output name, at each hop of a
// chain and in the folders on the way; else nothing at all is written.
TEST(OutputFileTest, RootFollowsALinkInAStickyFolderOnlyWhereTheSystemWould) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "needs root to make links of another user";
  const struct Case {
    const char* what;
    std::string output;                // the name written, under the tree
    std::function<void(TempTree&)> plant;
    std::string refusedLink;           // empty: followed
    std::string reached;               // what the followed links lead to
  } cases[] = {
      {"another user's link to a file", "tmp/list.txt",
       [](TempTree& t) { LinkOf(t, "tmp/list.txt", t.Path("secret/file"), test::kNobodyId); }, "tmp/list.txt", ""},
      {"another user's dangling link", "tmp/list.txt",
       [](TempTree& t) { LinkOf(t, "tmp/list.txt", t.Path("secret/new"), test::kNobodyId); }, "tmp/list.txt", ""},
      {"another user's link as the second hop", "mine/list.txt",
       [](TempTree& t) {
         LinkOf(t, "mine/list.txt", t.Path("tmp/hop"), 0);
         LinkOf(t, "tmp/hop", t.Path("secret/file"), test::kNobodyId);
       },
       "tmp/hop", ""},
      {"another user's link as a folder on the way", "tmp/dir/file",
       [](TempTree& t) { LinkOf(t, "tmp/dir", t.Path("secret"), test::kNobodyId); }, "tmp/dir", ""},
      {"root's own link", "tmp/list.txt", [](TempTree& t) { LinkOf(t, "tmp/list.txt", t.Path("secret/file"), 0); }, "",
       "secret/file"},
      {"the folder owner's link", "theirs/list.txt",
       [](TempTree& t) { LinkOf(t, "theirs/list.txt", t.Path("secret/file"), test::kNobodyId); }, "", "secret/file"},
      {"another user's link in a sticky folder only its owner may write", "closed/list.txt",
       [](TempTree& t) { LinkOf(t, "closed/list.txt", t.Path("secret/file"), test::kNobodyId); }, "", "secret/file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    UmaskGuard guard(022);
    tree.File("secret/file", "root's secret");
    tree.Mode("secret", 0700);
    tree.Folder("mine");
    tree.Folder("tmp");
    tree.Mode("tmp", 01777);
    tree.Folder("theirs");
    tree.Mode("theirs", 01777);
    ASSERT_EQ(::chown(tree.Path("theirs").c_str(), test::kNobodyId, test::kNobodyId), 0);
    tree.Folder("closed");
    tree.Mode("closed", 01755);
    c.plant(tree);
    const std::vector<std::string> secretBefore = FolderNames(tree.Path("secret"));
    OutputFile file;
    const bool opened = file.Open(tree.Path(c.output));
    if (!c.refusedLink.empty()) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(file.Error(), NotFollowing(tree.Path(c.refusedLink)));
      file.WriteLine("new");
      EXPECT_FALSE(file.Commit());
      EXPECT_EQ(ReadFileBytes(tree.Path("secret/file")), "root's secret");
      EXPECT_EQ(FolderNames(tree.Path("secret")), secretBefore);
      EXPECT_EQ(StatOf(tree.Path("secret/file")).st_uid, 0u);
      continue;
    }
    ASSERT_TRUE(opened) << file.Error();
    file.WriteLine("new");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFileBytes(tree.Path(c.reached)), "new\r\n");
    EXPECT_TRUE(S_ISLNK(StatOf(tree.Path(c.output)).st_mode));
  }
}

// The same rule as the writer sees it: one's own link in /tmp is followed.
TEST(OutputFileTest, AUserFollowsTheirOwnLinkInAStickyFolder) {
  TempTree tree;
  tree.Folder("tmp");
  tree.Folder("mine");
  tree.OpenToEveryone();
  tree.Mode("tmp", 01777);
  std::string why;
  const auto result = test::RunUnprivileged(
      [&] {
        if (::symlink(tree.Path("mine/real.txt").c_str(), tree.Path("tmp/list.txt").c_str()) != 0)
          return std::string("symlink: ") + std::strerror(errno);
        OutputFile file;
        if (!file.Open(tree.Path("tmp/list.txt"))) return "refused|" + file.Error();
        file.WriteLine("new");
        return CommitOutcome(file);
      },
      &why);
  if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
  EXPECT_EQ(*result, "opened|committed|");
  EXPECT_EQ(ReadFileBytes(tree.Path("mine/real.txt")), "new\r\n");
  EXPECT_EQ(LinkTarget(tree.Path("tmp/list.txt")), tree.Path("mine/real.txt"));
}

// The older list is the file that was at the name when the run began: one
// put there during the run, whoever's and whatever its mode, gives the new
// list neither.
TEST(OutputFileTest, OwnerAndModeComeOnlyFromTheFileThatWasThereAtTheStart) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "needs root to plant another user's file";
  enum class During { Nothing, Replaced, Removed, ChangedMode };
  const struct Case {
    const char* what;
    During during;
    uid_t uid;
    unsigned mode;
  } cases[] = {
      {"the same file", During::Nothing, test::kNobodyId, 0640},
      {"another user's set-id file put in its place", During::Replaced, 0, 0644},
      {"the older file gone", During::Removed, 0, 0644},
      {"the same file made set-id", During::ChangedMode, test::kNobodyId, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    UmaskGuard guard(022);
    tree.File("tmp/list.txt", "older");
    tree.Mode("tmp", 01777);
    tree.Mode("tmp/list.txt", 0640);
    ASSERT_EQ(::chown(tree.Path("tmp/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
    OutputFile file;
    ASSERT_TRUE(file.Open(tree.Path("tmp/list.txt"))) << file.Error();
    file.WriteLine("new");
    if (c.during == During::Replaced || c.during == During::Removed) {
      ASSERT_EQ(::unlink(tree.Path("tmp/list.txt").c_str()), 0);
    }
    if (c.during == During::Replaced) {
      tree.File("tmp/list.txt", "planted");
      ASSERT_EQ(::chown(tree.Path("tmp/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
      tree.Mode("tmp/list.txt", 06777);
    }
    if (c.during == During::ChangedMode) tree.Mode("tmp/list.txt", 06640);
    ASSERT_TRUE(file.Commit()) << file.Error();
    const struct stat st = StatOf(tree.Path("tmp/list.txt"));
    EXPECT_EQ(ReadFileBytes(tree.Path("tmp/list.txt")), "new\r\n");
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.uid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

// Two runs that copy their lists into one file at the same moment take
// turns: the file holds one whole list, never parts of both.
TEST(OutputFileTest, TwoRunsCopyingIntoOneFileAtOnceLeaveOneWholeList) {
  const struct Case {
    const char* what;
    unsigned folderMode;
  } cases[] = {
      {"a folder that takes no new file", 0555},
      {"a sticky folder where the file is someone else's", 01777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folderMode == 01777 && !test::HasPrivileges()) continue;  // the file must be someone else's
    TempTree tree;
    tree.File("out/list.txt", "the older list\r\n");
    tree.OpenToEveryone();
    tree.Mode("out/list.txt", 0666);
    tree.Mode("out", c.folderMode);
    // Lists of a few MiB, so that the copies would overlap if nothing kept
    // them apart, and of different lengths, so that a mix shows.
    const auto list = [](char letter, int lines) {
      std::string bytes;
      for (int i = 0; i < lines; ++i) bytes += std::string(60, letter) + std::to_string(i) + "\r\n";
      return bytes;
    };
    const std::string first = list('a', 60000);
    const std::string second = list('b', 45000);
    for (int round = 0; round < 3; ++round) {
      std::string why;
      const auto result = test::RunUnprivileged(
          [&] {
            int go[2];
            if (::pipe(go) != 0) return std::string("pipe failed");
            pid_t writers[2];
            for (int k = 0; k < 2; ++k) {
              writers[k] = ::fork();
              if (writers[k] == 0) {
                ::close(go[1]);
                OutputFile file;
                if (!file.Open(tree.Path("out/list.txt"))) _exit(10);
                file.Write(k == 0 ? first : second);
                char byte = 0;
                if (::read(go[0], &byte, 1) < 0) _exit(11);  // both start their commit together
                _exit(file.Commit() ? 0 : 12);
              }
            }
            ::close(go[0]);
            ::close(go[1]);  // the end of the pipe lets both go
            std::string statuses;
            for (const pid_t writer : writers) {
              int status = 0;
              ::waitpid(writer, &status, 0);
              statuses += std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + " ";
            }
            return statuses;
          },
          &why);
      if (!result) GTEST_SKIP() << "cannot drop privileges: " << why;
      EXPECT_EQ(*result, "0 0 ");
      const std::string now = ReadFileBytes(tree.Path("out/list.txt"));
      EXPECT_TRUE(now == first || now == second) << now.size() << " bytes, neither list";
      EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
    }
  }
}

// Where a temporary file must have a name, a run holds a lock on it; a later
// run writing the same name removes the ones whose writer is gone, and only
// its own user's.
TEST(OutputFileTest, ALaterRunRemovesTheDeadRunsPartialFilesAndNoLiveOnes) {
  if (!test::HasPrivileges()) GTEST_SKIP() << "needs root to make another user's partial file";
  TempTree tree;
  tree.File("list.txt", "older\r\n");
  const std::string stem = ".list.txt.trevik-partial-";
  tree.File(stem + "OTHERS", "another user's");
  ASSERT_EQ(::chown(tree.Path(stem + "OTHERS").c_str(), test::kNobodyId, test::kNobodyId), 0);
  tree.File(".other.txt.trevik-partial-ABCDEF", "another name's");
  std::string why;
  const auto result = InMountNamespace(
      true,
      [&] {
        // A run killed outright while it wrote.
        int ready[2];
        if (::pipe(ready) != 0) return std::string("pipe failed");
        const pid_t killed = ::fork();
        if (killed < 0) return std::string("fork failed");
        if (killed == 0) {
          OutputFile file;
          if (!file.Open(tree.Path("list.txt"))) _exit(1);
          file.WriteLine(std::string(200000, 'k'));
          if (::write(ready[1], "r", 1) != 1) _exit(2);
          for (;;) ::pause();
        }
        char byte = 0;
        const bool wrote = ::read(ready[0], &byte, 1) == 1;
        ::kill(killed, SIGKILL);
        ::waitpid(killed, nullptr, 0);
        if (!wrote) return std::string("the killed writer did not start");
        std::vector<std::string> names = FolderNames(tree.Root());
        if (names.size() != 4) return "after the kill: " + ::testing::PrintToString(names);
        // A live run, then another one: the live run's file stays.
        OutputFile live;
        if (!live.Open(tree.Path("list.txt"))) return "live: " + live.Error();
        live.WriteLine(std::string(200000, 'l'));
        OutputFile later;
        if (!later.Open(tree.Path("list.txt"))) return "later: " + later.Error();
        names = FolderNames(tree.Root());
        later.WriteLine("later");
        if (!later.Commit()) return "later: " + later.Error();
        std::string result = ::testing::PrintToString(names) + "|";
        if (!live.Commit()) return "live: " + live.Error();
        return result + ::testing::PrintToString(FolderNames(tree.Root()));
      },
      &why);
  if (NoNamespace(result)) GTEST_SKIP() << *result;
  ASSERT_TRUE(result) << why;
  // While the later run wrote: the killed run's partial gone, the live
  // run's, the later run's own and the other ones there.
  const std::size_t bar = result->find('|');
  ASSERT_NE(bar, std::string::npos) << *result;
  const std::string during = result->substr(0, bar);
  EXPECT_EQ(std::count(during.begin(), during.end(), ','), 4) << during;  // five names
  EXPECT_NE(during.find(stem + "OTHERS"), std::string::npos) << during;
  EXPECT_EQ(result->substr(bar + 1),
            ::testing::PrintToString(std::vector<std::string>{stem + "OTHERS", ".other.txt.trevik-partial-ABCDEF",
                                                              "list.txt"}));
  EXPECT_EQ(ReadFileBytes(tree.Path("list.txt")), std::string(200000, 'l') + "\r\n");
}

} // namespace
} // namespace trevik::platform
