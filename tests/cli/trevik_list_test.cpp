// trevik-list end to end: the binary on real temporary folders, its files, messages and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/cli_window.h"
#include "platform/terminal.h"
#include "platform/code_page.h"
#include "support/encodings.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "window/run_controller.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a command with stdout and stderr captured (both pipes, so never a terminal).
Result RunCommand(const std::vector<std::string>& argv) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Result r;
  // The outputs are small; read stderr after stdout without risk of a full pipe.
  char buffer[4096];
  for (ssize_t n; (n = read(outPipe[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, n);
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) r.err.append(buffer, n);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

Result TrevikList(std::vector<std::string> args) {
  args.insert(args.begin(), TREVIK_LIST_BINARY);
  return RunCommand(args);
}

struct TrevikListTest : ::testing::Test {
  void SetUp() override {
    tree.File("in/a.txt", "a");
    tree.File("in/sub/b.txt", "b");
    tree.Folder("out");
  }
  TempTree tree;
};

TEST_F(TrevikListTest, WritesTheChosenListsAndSaysSo) {
  const Result r = TrevikList({"-s", "-r", "-R", "/", "-P", "docs/", "--lst", "--htm", "-b",
                               tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "完了しました。\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.lst")), "docs/a.txt\r\ndocs/sub/b.txt\r\n");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.htm")),
            "<HTML><BODY>\r\n"
            "<A href=\"docs/a.txt\">docs/a.txt</a><BR>\r\n"
            "<A href=\"docs/sub/b.txt\">docs/sub/b.txt</a><BR>\r\n"
            "</BODY></HTML>\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst"}));
}

// A Windows user's share as prefix, the separator replaced by "\\": the
// links lead where their text says.
TEST_F(TrevikListTest, PageLinksFollowTheReplacedSeparator) {
  const Result r = TrevikList({"-s", "-r", "-R", "\\", "-P", "\\\\server\\share\\", "--htm", "-b",
                               tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFileBytes(tree.Path("out/list.htm"));
  EXPECT_NE(page.find("<A href=\"\\\\server\\share\\sub\\b.txt\">\\\\server\\share\\sub\\b.txt</a><BR>\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("%5C"), std::string::npos) << page;
}

TEST_F(TrevikListTest, QuietSilencesTheCompletionButNotErrors) {
  Result r = TrevikList({"-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), tree.Path("in/a.txt") + "\r\n");

  r = TrevikList({"-q", "-b", tree.Path("out/"), tree.Path("in/")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string(window::kMsgBadSavePath) + "\n");
}

TEST_F(TrevikListTest, TargetChecksAndTheFinalSeparator) {
  struct Case {
    std::string target;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {tree.Path("in"), 0, "完了しました。\n"},  // a folder: the separator is added
      {tree.Path("missing"), 2, std::string(window::kMsgBadTarget) + "\n"},
      {tree.Path("missing/"), 1, std::string(window::kMsgTargetUnopenable) + "\n"},
      {tree.Path("in/a.txt"), 2, std::string(window::kMsgBadTarget) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Result r = TrevikList({"-b", tree.Path("out/list"), c.target});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(TrevikListTest, UsageErrorsExitWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--bogus", "x/"}, {"a/", "b/"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("trevik-list --help"), std::string::npos);
  }
  EXPECT_EQ(TrevikList({"--help"}).status, 0);
}

TEST_F(TrevikListTest, OutputFailureExitsWithOneAndNamesTheFile) {
  const Result r = TrevikList({"-b", tree.Path("nowhere/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind(std::string(window::kMsgCannotSave) + "\n" + tree.Path("nowhere/list.txt") + "\n", 0), 0u)
      << r.err;
}

TEST_F(TrevikListTest, UnreadableFoldersAreNamedAndTheRestIsListed) {
  tree.File("in/locked/secret.txt");
  tree.OpenToEveryone();
  tree.Mode("in/locked", 0333);
  const Result r = RunCommand(test::UnprivilegedCommand(
      {TREVIK_LIST_BINARY, "-s", "-r", "-b", tree.Path("out/list"), tree.Path("in/")}));
  if (r.status == 127) GTEST_SKIP() << "setpriv is not available to drop privileges";
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot read " + tree.Path("in/locked/")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("完了しました。"), std::string::npos);
  const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
  EXPECT_NE(list.find("a.txt\r\n"), std::string::npos);
  EXPECT_NE(list.find("sub/b.txt\r\n"), std::string::npos);
  EXPECT_EQ(list.find("secret"), std::string::npos);
}

std::vector<std::string> SortedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Names in several encodings, listed under locales of several code pages:
// every list holds the names as they are on disk, the arguments as given.
TEST(TrevikListNamesTest, ListsHoldTheNamesOnDiskByteForByteInEveryLocale) {
  const std::vector<std::string>& names = test::NamesInManyEncodings();
  const std::string& folder = test::kEucJpFolder;
  for (const test::TestLocale& locale : test::LocalesOfManyCodePages()) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(locale.Name() + (sorted ? ", sorted" : ""));
      TempTree tree;
      for (const std::string& name : names) tree.File("in/" + folder + "/" + name);
      tree.Folder("out");
      test::LocaleGuard guard;
      std::string why;
      ASSERT_TRUE(test::TakeLocale(guard, tree, locale, &why)) << why;
      // The prefix and the target are bytes, as a shell in any locale passes them.
      const std::string prefix = "\xC1\xB0\xFF/";
      std::vector<std::string> args = {"-s", "--lst", "--txt", "-P", prefix, "-b", tree.Path("out/list")};
      if (sorted) args.push_back("-S");
      args.push_back(tree.Path("in/" + folder + "/"));
      const Result r = TrevikList(args);
      EXPECT_EQ(r.status, 0) << r.err;
      // The terminal shares the locale: the program's words come in its code page.
      EXPECT_EQ(r.err, platform::ToSystemCodePage(window::kMsgCompleted) + "\n");
      std::vector<std::string> expected;
      for (const std::string& name : names) expected.push_back(prefix + tree.Path("in/" + folder + "/") + name);
      std::sort(expected.begin(), expected.end());
      for (const char* list : {"out/list.lst", "out/list.txt"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(SortedLines(ReadFileBytes(tree.Path(list))), expected);
      }
      EXPECT_EQ(ReadFileBytes(tree.Path("out/list.lst")), ReadFileBytes(tree.Path("out/list.txt")));
    }
  }
}

// The pieces of `text` between the ends of its lines, sorted.
std::vector<std::string> SortedPieces(const std::string& text, const std::string& end) {
  std::vector<std::string> pieces;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t at = text.find(end, from);
    pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + end.size();
  }
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

// A name with CR or LF cannot be framed by a line of the list: its bytes
// stay, and trevik-list names each such entry, quoted, then their count.
TEST(TrevikListLineBreakTest, NamesWithLineBreaksKeepTheirBytesAndAreNamed) {
  const std::string kNamed = "trevik-list: a line break in this name splits its line in the lists: ";
  const struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> names;  // under in/
    std::vector<std::string> named;  // quoted as stderr shows them, "@" for the target
    std::string count;               // the last line of stderr, empty for none
  } cases[] = {
      {"one LF", {}, {"a\nb", "ok"}, {"@a\\nb"}, "1 name holds a line break and reads as several lines of the lists"},
      {"CR, CR LF and a terminal escape, relative",
       {"-r", "--lst"},
       {"c\rd\x1b[2J", "e\r\nf", "plain"},
       {"c\\rd\\033[2J", "e\\r\\nf"},
       "2 names hold a line break and read as several lines of the lists"},
      {"none", {}, {"plain", "tab\there"}, {}, ""},
      // The page frames such a name itself (&#10;, %0A): nothing to say.
      {"page only", {"--htm"}, {"a\nb"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const bool relative = std::find(c.options.begin(), c.options.end(), "-r") != c.options.end();
    std::vector<std::string> lines;
    for (const std::string& name : c.names) {
      tree.File("in/" + name);
      lines.push_back((relative ? "" : tree.Path("in/")) + name);
    }
    std::sort(lines.begin(), lines.end());
    tree.Folder("out");
    std::vector<std::string> args = c.options;
    for (const std::string& extra : {std::string("-q"), std::string("-b"), tree.Path("out/list"), tree.Path("in/")})
      args.push_back(extra);
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 0) << r.err;

    // Each named once, in the walk's order, and the count last.
    std::vector<std::string> expected;
    for (std::string named : c.named) {
      if (named.front() == '@') named = tree.Path("in/") + named.substr(1);
      expected.push_back(kNamed + named);
    }
    if (!c.count.empty()) expected.push_back("trevik-list: " + c.count);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedPieces(r.err, "\n"), expected);
    if (!c.count.empty()) {
      EXPECT_TRUE(r.err.ends_with("trevik-list: " + c.count + "\n")) << r.err;
    }

    for (const char* list : {"out/list.lst", "out/list.txt"}) {
      if (!test::Exists(tree.Path(list))) continue;
      SCOPED_TRACE(list);
      // Every name's line is there whole, and nothing else: a name with CR
      // LF of its own cannot be told from two lines by splitting.
      const std::string bytes = ReadFileBytes(tree.Path(list));
      std::size_t size = 0;
      for (const std::string& line : lines) {
        EXPECT_NE(bytes.find(line + "\r\n"), std::string::npos) << line;
        size += line.size() + 2;
      }
      EXPECT_EQ(bytes.size(), size);
    }
  }
}

// The interrupt key is the Cancel command: a press waiting when the run gives
// its first turn to events cancels it, and the older list survives.
TEST_F(TrevikListTest, InterruptCancelsAndKeepsTheOlderList) {
  tree.File("out/list.txt", "older");
  const int savedErr = dup(2);
  const int devNull = open("/dev/null", O_WRONLY);
  platform::CatchInterrupts();
  std::raise(SIGINT);
  dup2(devNull, 2);
  const int status = RunTrevikList({"-s", "-b", tree.Path("out/list"), tree.Path("in/")});
  dup2(savedErr, 2);
  close(savedErr);
  close(devNull);
  EXPECT_EQ(status, 130);
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

} // namespace
} // namespace trevik::cli
