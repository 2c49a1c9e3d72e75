// Tests of the terminal services on POSIX: terminal detection and size, SIGINT, stderr writes.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

// Points standard error somewhere else for one test and puts it back.
class StderrRedirect {
public:
  explicit StderrRedirect(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
  ~StderrRedirect() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

private:
  int saved_;
};

TEST(TerminalTest, KnowsATerminalAndItsWidth) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo terminal can be opened here";
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize size{};
  size.ws_col = 123;
  size.ws_row = 40;
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
  {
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
  std::string bytes = "\r状態 \xff\x1b[K\n";
  for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\n";
  {
    StderrRedirect redirect(fd);
    WriteStderr(bytes);
    WriteStderr("");
  }
  ::close(fd);
  EXPECT_EQ(test::ReadFileBytes(tree.Path("err")), bytes);
}

TEST(TerminalTest, EachInterruptIsTakenOnce) {
  CatchInterrupts();
  while (TakeInterrupt()) {
  }
  EXPECT_FALSE(TakeInterrupt());
  ASSERT_EQ(std::raise(SIGINT), 0);  // the process lives on
  EXPECT_TRUE(TakeInterrupt());
  EXPECT_FALSE(TakeInterrupt());
  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_EQ(std::raise(SIGINT), 0);
  EXPECT_TRUE(TakeInterrupt());
  EXPECT_TRUE(TakeInterrupt());
  EXPECT_FALSE(TakeInterrupt());
}

} // namespace
} // namespace trevik::platform
