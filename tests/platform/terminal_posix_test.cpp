// Tests of the terminal services on POSIX: terminal detection and size, signals, stderr writes, standard streams.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

// Points standard error somewhere else for one test and puts it back.
class StderrRedirect {
public:
  // The duplicate is taken in the initializer, before dup2 replaces standard error; the other way
  // round, saved_ would name the new target. The caller still owns fd and closes it.
  explicit StderrRedirect(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
  ~StderrRedirect() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

private:
  int saved_;
};

TEST(TerminalTest, KnowsATerminalAndItsWidth) {
  // O_NOCTTY keeps the pseudo terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo terminal can be opened here";
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize size{};
  // A width other than the 80 columns expected for a file shows that the answer was read from this
  // terminal.
  size.ws_col = 123;
  size.ws_row = 40;
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
  {
    // The inner block limits the redirection, so standard error is back before the descriptors are
    // closed.
    StderrRedirect redirect(slave);
    const bool terminal = StderrIsTerminal();
    const int columns = TerminalColumns();
    EXPECT_TRUE(terminal);
    EXPECT_EQ(columns, 123);
  }
  ::close(slave);
  ::close(master);
}

TEST(TerminalTest, FileIsNoTerminalAndHasTheDefaultWidth) {
  test::TempTree tree;
  const int fd = ::open(tree.Path("err").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  {
    StderrRedirect redirect(fd);
    const bool terminal = StderrIsTerminal();
    const int columns = TerminalColumns();
    EXPECT_FALSE(terminal);
    EXPECT_EQ(columns, 80);
  }
  ::close(fd);
}

TEST(TerminalTest, WriteStderrWritesEveryByte) {
  test::TempTree tree;
  const int fd = ::open(tree.Path("err").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // A carriage return, multibyte characters, a byte that is not UTF-8 and an escape sequence must
  // all pass through unchanged.
  std::string bytes = "\r状態 \xff\x1b[K\n";
  // The loop adds 208,890 bytes, enough for a write that stops partway to show up in the
  // comparison.
  for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\n";
  {
    StderrRedirect redirect(fd);
    WriteStderr(bytes);
    WriteStderr("");
  }
  ::close(fd);
  EXPECT_EQ(test::ReadFileBytes(tree.Path("err")), bytes);
}

// Drops every interrupt still counted, so that a test starts from none.
void DrainInterrupts() {
  while (TakeInterrupt() != Interrupt::None) {
  }
}

TEST(TerminalTest, EachInterruptIsTakenOnceAsTheSignalItCameFrom) {
  // This must come before the first raise, since the default action of each of the three signals
  // ends the process.
  CatchInterrupts();
  DrainInterrupts();
  const struct Case {
    int signal;
    Interrupt interrupt;
    // The status is 128 plus the signal number, as shells report it: 2 gives 130, 15 gives 143 and
    // 1 gives 129.
    int exitStatus;
  } cases[] = {
      {SIGINT, Interrupt::Key, 130},
      {SIGTERM, Interrupt::Terminate, 143},
      {SIGHUP, Interrupt::HangUp, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    EXPECT_EQ(TakeInterrupt(), Interrupt::None);
    // In this thread, raise returns only after the handler has run, so the result can be read at
    // once without waiting.
    ASSERT_EQ(std::raise(c.signal), 0);  // the process lives on
    const Interrupt taken = TakeInterrupt();
    EXPECT_EQ(taken, c.interrupt);
    EXPECT_EQ(ExitStatusFor(taken), c.exitStatus);
    EXPECT_EQ(TakeInterrupt(), Interrupt::None);
    // Two signals before any read must give two interrupts; a plain flag would merge them into
    // one.
    ASSERT_EQ(std::raise(c.signal), 0);
    ASSERT_EQ(std::raise(c.signal), 0);
    EXPECT_EQ(TakeInterrupt(), c.interrupt);
    EXPECT_EQ(TakeInterrupt(), c.interrupt);
    EXPECT_EQ(TakeInterrupt(), Interrupt::None);
  }
}

TEST(TerminalTest, InterruptsOfDifferentSignalsAreEachTaken) {
  CatchInterrupts();
  DrainInterrupts();
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_EQ(std::raise(SIGHUP), 0);
  ASSERT_EQ(std::raise(SIGINT), 0);
  // A multiset compares how often each kind was taken and leaves the order open; the interrupt key
  // must appear twice.
  std::multiset<Interrupt> taken;
  // The size limit ends the loop if None never comes, so that a miscount fails the test instead of
  // hanging it.
  for (Interrupt i; (i = TakeInterrupt()) != Interrupt::None && taken.size() < 10;) taken.insert(i);
  EXPECT_EQ(taken, (std::multiset<Interrupt>{Interrupt::Terminate, Interrupt::Key, Interrupt::HangUp, Interrupt::Key}));
}

TEST(TerminalTest, AClosedPipeOnStderrFailsTheWriteNotTheProcess) {
  std::string why;
  // A child process is used because a write to a pipe without a reader raises SIGPIPE, which by
  // default ends the process, and because standard error is replaced for good.
  const auto result = test::RunInChild(
      [] {
        CatchInterrupts();
        int fds[2];
        if (::pipe(fds) != 0) return std::string("no pipe");
        ::close(fds[0]);  // the reader went away
        ::dup2(fds[1], STDERR_FILENO);
        WriteStderr("nobody reads this\n");
        // A second, long write after the failed one checks that the error neither ends the process
        // nor leaves the writer retrying forever.
        WriteStderr(std::string(100000, 'x'));
        return std::string("alive");
      },
      test::Privileges::Keep, &why);
  // No result means that the child did not get as far as returning its text.
  ASSERT_TRUE(result) << "the writer did not survive: " << why;
  EXPECT_EQ(*result, "alive");
}

TEST(TerminalTest, ClosedStandardStreamsAreFilledSoNoFileTakesTheirNumbers) {
  test::TempTree tree;
  const struct Case {
    const char* what;
    std::vector<int> closed;
  } cases[] = {
      {"none closed", {}},
      {"stderr", {STDERR_FILENO}},
      {"stdout and stderr", {STDOUT_FILENO, STDERR_FILENO}},
      {"stdin only", {STDIN_FILENO}},
      {"all three", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const std::string file = tree.Path("file");
    const auto result = test::RunInChild(
        [&] {
          // Closing happens in the child, so the test runner keeps its own streams.
          for (int fd : c.closed) ::close(fd);
          if (!KeepStandardStreamsOpen()) return std::string("refused");
          std::string out;
          for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            // fstat fails on a descriptor that is not open, which makes it a test for a gap among
            // 0, 1 and 2.
            struct stat st {};
            out += ::fstat(fd, &st) == 0 ? "open " : "closed ";
          }
          // POSIX open returns the lowest free number. With descriptor 2 left closed, this file
          // could become standard error and receive the messages meant for it.
          const int next = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
          out += next > STDERR_FILENO ? "file above" : "file took a stream";
          return out;
        },
        test::Privileges::Keep, &why);
    ASSERT_TRUE(result) << why;
    // The same answer is expected for each row, including the one where nothing was closed and
    // nothing needs filling.
    EXPECT_EQ(*result, "open open open file above");
  }
}

TEST(TerminalTest, StderrThatNamesTheNullDeviceStaysWritable) {
  std::string why;
  const auto result = test::RunInChild(
      [] {
        ::close(STDERR_FILENO);
        if (!KeepStandardStreamsOpen()) return std::string("refused");
        struct stat err {}, null {};
        if (::fstat(STDERR_FILENO, &err) != 0 || ::stat("/dev/null", &null) != 0) return std::string("no stat");
        WriteStderr("into the null device\n");
        // st_rdev identifies the device only for device files, so the type is checked along with
        // it; equal numbers then mean the same device as /dev/null.
        return std::string(err.st_rdev == null.st_rdev && S_ISCHR(err.st_mode) ? "null device" : "something else");
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(result) << why;
  EXPECT_EQ(*result, "null device");
}

} // namespace
} // namespace trevik::platform
