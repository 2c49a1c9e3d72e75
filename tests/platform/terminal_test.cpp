// Tests of the terminal services: display width, terminal detection and size, SIGINT, stderr writes.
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

TEST(TerminalTest, DisplayWidthCountsWideCharactersTwice) {
  const struct Case {
    std::string text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"日本語", 6},
      {"a日b", 4},
      {"ﾃｽﾄ", 3},         // half-width katakana
      {"ＡＢ", 4},         // full-width letters
      {"한국", 4},         // Hangul syllables
      {"e\xcc\x81", 1},   // e and a combining acute accent
      {"😀", 2},
      {"\xff", 1},        // a stray byte shows as one mark
      {"\xe3\x81", 2},    // a cut sequence: two stray bytes
      {"/data/写真/2024/", 16},
      {"a\xe2\x80\x8b" "b", 2},  // zero width space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
}

TEST(TerminalTest, TailThatFitsKeepsWholeCharactersFromTheEnd) {
  const struct Case {
    std::string text;
    int columns;
    std::size_t start;
  } cases[] = {
      {"abcdef", 3, 3},
      {"abc", 10, 0},
      {"/写真/2024", 6, 7},   // "/2024" fits; the wide 真 would make it seven
      {"/写真/2024", 7, 4},
      {"日本", 1, 6},          // not even the last character fits
      {"a\xe3\x81", 2, 1},   // two stray bytes, one column each
      {"", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.columns));
    const std::size_t start = TailThatFits(c.text, c.columns);
    EXPECT_EQ(start, c.start);
    EXPECT_LE(DisplayWidth(std::string_view(c.text).substr(start)), c.columns);
  }
}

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
