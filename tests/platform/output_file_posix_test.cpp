// Tests of the line output file on POSIX: exact bytes, atomic replace, links, modes, owners and reported failures.
#include "platform/output_file.h"

#include <gtest/gtest.h>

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
  file.Write("no line end");
  EXPECT_FALSE(file.Failed());
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFileBytes(path), "abc\r\nxy\r\n\r\n日本語 \xff\xfe name\r\nno line end");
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
// where it is, as a plain open would: not atomic, and said so.
TEST(OutputFileTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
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
      {"abandoned after it", End::AbandonLate, "opened|abandoned|", ""},
      {"failed after it", End::FailLate, std::string("opened|refused|") + std::strerror(EFBIG), ""},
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
  } cases[] = {
      {test::kNobodyId, test::kNobodyId, 0644},
      {1234, 5678, 0600},
      {test::kNobodyId, 0, 02664},  // set-group bit, which a change of owner clears
      {0, test::kNobodyId, 04755},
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
    EXPECT_EQ(st.st_mode & 07777, c.mode);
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

} // namespace
} // namespace trevik::platform
