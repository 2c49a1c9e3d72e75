// Tests of the terminal services on POSIX: terminal detection and size, signals, stderr writes, quoting.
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

#include "platform/code_page.h"
#include "support/child_process.h"
#include "support/locale_guard.h"
#include "support/temp_tree.h"
#include "platform/false_warnings.h"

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

// Drops every interrupt still counted, so that a test starts from none.
void DrainInterrupts() {
  while (TakeInterrupt() != Interrupt::None) {
  }
}

TEST(TerminalTest, EachInterruptIsTakenOnceAsTheSignalItCameFrom) {
  CatchInterrupts();
  DrainInterrupts();
  const struct Case {
    int signal;
    Interrupt interrupt;
    int exitStatus;
  } cases[] = {
      {SIGINT, Interrupt::Key, 130},
      {SIGTERM, Interrupt::Terminate, 143},
      {SIGHUP, Interrupt::HangUp, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    EXPECT_EQ(TakeInterrupt(), Interrupt::None);
    ASSERT_EQ(std::raise(c.signal), 0);  // the process lives on
    const Interrupt taken = TakeInterrupt();
    EXPECT_EQ(taken, c.interrupt);
    EXPECT_EQ(ExitStatusFor(taken), c.exitStatus);
    EXPECT_EQ(TakeInterrupt(), Interrupt::None);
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
  std::multiset<Interrupt> taken;
  for (Interrupt i; (i = TakeInterrupt()) != Interrupt::None && taken.size() < 10;) taken.insert(i);
  EXPECT_EQ(taken, (std::multiset<Interrupt>{Interrupt::Terminate, Interrupt::Key, Interrupt::HangUp, Interrupt::Key}));
}

TEST(TerminalTest, AClosedPipeOnStderrFailsTheWriteNotTheProcess) {
  std::string why;
  const auto result = test::RunInChild(
      [] {
        CatchInterrupts();
        int fds[2];
        if (::pipe(fds) != 0) return std::string("no pipe");
        ::close(fds[0]);  // the reader went away
        ::dup2(fds[1], STDERR_FILENO);
        WriteStderr("nobody reads this\n");
        WriteStderr(std::string(100000, 'x'));
        return std::string("alive");
      },
      test::Privileges::Keep, &why);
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
          for (int fd : c.closed) ::close(fd);
          if (!KeepStandardStreamsOpen()) return std::string("refused");
          std::string out;
          for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            struct stat st {};
            out += ::fstat(fd, &st) == 0 ? "open " : "closed ";
          }
          const int next = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
          out += next > STDERR_FILENO ? "file above" : "file took a stream";
          return out;
        },
        test::Privileges::Keep, &why);
    ASSERT_TRUE(result) << why;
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
        return std::string(err.st_rdev == null.st_rdev && S_ISCHR(err.st_mode) ? "null device" : "something else");
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(result) << why;
  EXPECT_EQ(*result, "null device");
}

// Reads the quoted form back into bytes, by the escapes the contract names;
// nothing when the text holds a backslash that begins no escape.
std::optional<std::string> Unquote(std::string_view shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes += shown[i];
      continue;
    }
    if (++i == shown.size()) return std::nullopt;
    const std::string_view named = "abtnvfr";
    const std::string_view values = "\a\b\t\n\v\f\r";
    if (shown[i] == '\\') {
      bytes += '\\';
    } else if (const std::size_t k = named.find(shown[i]); k != std::string_view::npos) {
      bytes += values[k];
    } else {
      if (i + 3 > shown.size()) return std::nullopt;
      int value = 0;
      for (std::size_t d = i; d < i + 3; ++d) {
        if (shown[d] < '0' || shown[d] > '7') return std::nullopt;
        value = value * 8 + (shown[d] - '0');
      }
      if (value > 0xFF) return std::nullopt;
      bytes += static_cast<char>(value);
      i += 2;
    }
  }
  return bytes;
}

// True when `shown` holds a byte a terminal would act on: C0, DEL, or a C1
// control written as UTF-8.
bool HoldsControl(std::string_view shown) {
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0) return true;
  }
  return false;
}

TEST(TerminalQuoteTest, ShowsPrintableTextAsItIsAndEscapesTheRest) {
  const struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "report 2024.txt", "report 2024.txt"},
      {"empty", "", ""},
      {"Japanese", "/データ/写真　一覧・", "/データ/写真　一覧・"},
      {"title and clear", "x\033]0;T\007\033[2J", "x\\033]0;T\\a\\033[2J"},
      {"forged line", "a\r\ntrevik-list: done", "a\\r\\ntrevik-list: done"},
      {"tab, vertical tab, form feed, backspace", "\t\v\f\b", "\\t\\v\\f\\b"},
      {"NUL and other controls", std::string("a\0b\x01\x1f", 5), "a\\000b\\001\\037"},
      {"DEL", "del\x7f", "del\\177"},
      {"backslash", "C:\\dir\\033", "C:\\\\dir\\\\033"},
      {"stray bytes", "\xff\xfe", "\\377\\376"},
      {"a sequence cut short", "ab\xe3\x81", "ab\\343\\201"},
      {"an overlong slash", "\xc0\xaf", "\\300\\257"},
      {"a surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
      {"the C1 control CSI", "\xc2\x9b" "2J", "\\302\\2332J"},
      {"next line, a C1 control", "\xc2\x85", "\\302\\205"},
      {"no-break space prints", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
      {"emoji", "😀", "😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QuoteForTerminal(c.text), c.shown);
  }
}

TEST(TerminalQuoteTest, EveryQuotedTextIsFreeOfControlsAndReadsBackToItsBytes) {
  std::vector<std::string> texts;
  for (int byte = 0; byte < 256; ++byte) {
    texts.emplace_back(1, static_cast<char>(byte));
    TREVIK_FALSE_RESTRICT_BEGIN
    texts.push_back("a" + std::string(1, static_cast<char>(byte)) + "\\" + std::string(1, static_cast<char>(byte)));
    texts.push_back("\xc2" + std::string(1, static_cast<char>(byte)));
    TREVIK_FALSE_RESTRICT_END
    texts.push_back("\xe6\x97" + std::string(1, static_cast<char>(byte)) + "\\033");
  }
  texts.push_back("\\\\\\");
  texts.push_back("\\0333");
  texts.push_back("\\n\n");
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string shown = QuoteForTerminal(text);
    EXPECT_FALSE(HoldsControl(shown)) << ::testing::PrintToString(shown);
    EXPECT_EQ(Unquote(shown), std::optional<std::string>(text)) << ::testing::PrintToString(shown);
  }
}

TEST(TerminalQuoteTest, TailCutsOnlyBetweenWholeCharactersAndEscapes) {
  const struct Case {
    std::string text;
    int columns;
    std::string tail;
  } cases[] = {
      {"abc", 10, "abc"},
      {"abcdef", 3, "def"},
      {"x\033y", 5, "\\033y"},
      {"x\033y", 4, "y"},  // the escape takes four columns and is never cut
      {"ab\033", 3, ""},
      {"/写真/a\\b", 5, "/a\\\\b"},
      {"/写真/a\\b", 6, "/a\\\\b"},  // the wide 真 would make it seven
      {"/写真/a\\b", 7, "真/a\\\\b"},
      {"\xff\xfe", 4, "\\376"},
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " in " + std::to_string(c.columns));
    const std::string tail = QuotedTailThatFits(c.text, c.columns);
    EXPECT_EQ(tail, c.tail);
    EXPECT_LE(DisplayWidth(tail), c.columns);
    // The tail is an end of the whole quoted text.
    const std::string whole = QuoteForTerminal(c.text);
    EXPECT_EQ(whole.substr(whole.size() - tail.size()), tail);
  }
}

TEST(TerminalQuoteTest, ANonUtf8CodePageKeepsItsCharactersAndEscapesTheRest) {
  const struct Case {
    const char* language;
    const char* charset;
    std::vector<std::string> installed;
    std::string text;
    std::string shown;
  } cases[] = {
      // 日本 in EUC-JP, then ESC, a stray byte, and a lead byte cut short.
      {"ja_JP", "EUC-JP", {"ja_JP.eucJP", "ja_JP.EUC-JP"}, "\xC6\xFC\xCB\xDC\x1b[2J\xff\xC6",
       "\xC6\xFC\xCB\xDC\\033[2J\\377\\306"},
      {"ja_JP", "EUC-JP", {"ja_JP.eucJP", "ja_JP.EUC-JP"}, "a\\b\r", "a\\\\b\\r"},
      // café, then the C1 control CSI as one byte of Latin-1.
      {"en_US", "ISO-8859-1", {"en_US.ISO-8859-1", "en_US"}, "caf\xe9 \x9b" "2J", "caf\xe9 \\2332J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + "." + c.charset + " " + ::testing::PrintToString(c.text));
    test::TempTree tree;
    test::LocaleGuard guard;
    std::string why;
    if (test::UseLocale(guard, tree, c.language, c.charset, c.installed, &why).empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(SystemCodePageIsUtf8());
    EXPECT_EQ(QuoteForTerminal(c.text), c.shown);
  }
}

} // namespace
} // namespace trevik::platform
