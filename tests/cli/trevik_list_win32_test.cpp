// trevik-list.exe end to end: its files, messages and exit status, wide arguments, names the code page cannot hold.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "trevik_list_fixture.h"
#include "window/run_controller.h"

namespace trevik::cli {
namespace {

using test::ReadFileBytes;
using test::FolderNames;
using test::TempTree;

test::ProgramResult TrevikList(std::vector<std::string> args) {
  args.insert(args.begin(), test::TrevikListProgram(TREVIK_LIST_BINARY));
  return test::RunProgram(args);
}

using Result = test::ProgramResult;
using TrevikListWin32Test = test::TrevikListFixture;

// What the program writes to stderr for `utf8`: its messages reach a pipe in
// the system code page, which the child shares with this process.
std::string OnStderr(std::string_view utf8) { return platform::ToSystemCodePage(utf8); }

TEST_F(TrevikListWin32Test, WritesTheChosenListsAndSaysSo) {
  const Result r = TrevikList({"-s", "-r", "-R", "/", "-P", "docs/", "--lst", "--htm", "-b",
                               tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, OnStderr("完了しました。\n"));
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
TEST_F(TrevikListWin32Test, PageLinksFollowTheReplacedSeparator) {
  const Result r = TrevikList({"-s", "-r", "-R", "\\", "-P", "\\\\server\\share\\", "--htm", "-b",
                               tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFileBytes(tree.Path("out/list.htm"));
  EXPECT_NE(page.find("<A href=\"\\\\server\\share\\sub\\b.txt\">\\\\server\\share\\sub\\b.txt</a><BR>\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("%5C"), std::string::npos) << page;
}

TEST_F(TrevikListWin32Test, QuietSilencesTheCompletionButNotErrors) {
  Result r = TrevikList({"-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), tree.Path("in/a.txt") + "\r\n");

  r = TrevikList({"-q", "-b", tree.Path("out/"), tree.Path("in/")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, OnStderr(std::string(window::kMsgBadSavePath) + "\n"));
}

TEST_F(TrevikListWin32Test, TargetChecksAndTheFinalSeparator) {
  struct Case {
    std::string target;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {tree.Path("in"), 0, OnStderr("完了しました。\n")},  // a folder: the separator is added
      {tree.Path("missing"), 2, OnStderr(std::string(window::kMsgBadTarget) + "\n")},
      {tree.Path("missing/"), 1, OnStderr(std::string(window::kMsgTargetUnopenable) + "\n")},
      {tree.Path("in/a.txt"), 2, OnStderr(std::string(window::kMsgBadTarget) + "\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Result r = TrevikList({"-b", tree.Path("out/list"), c.target});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(TrevikListWin32Test, UsageErrorsExitWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--bogus", "x/"}, {"a/", "b/"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("trevik-list --help"), std::string::npos);
  }
  EXPECT_EQ(TrevikList({"--help"}).status, 0);
}

TEST_F(TrevikListWin32Test, OutputFailureExitsWithOneAndNamesTheFile) {
  const Result r = TrevikList({"-b", tree.Path("nowhere/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind(OnStderr(std::string(window::kMsgCannotSave) + "\n" + tree.Path("nowhere/list.txt") + "\n"), 0), 0u)
      << r.err;
}

// A name each code page loses when an argument passes through it: 日本語
// under 1252, ü (which 932 turns into a plain u) under 932.
TEST(TrevikListWin32, ArgumentsReachTheProgramWhateverTheCodePage) {
  for (const std::string folder : {"日本語", "über", "Ελλάδα"}) {
    SCOPED_TRACE(folder);
    TempTree tree;
    tree.File(folder + "/a.txt", "a");
    tree.Folder("out " + folder);
    const test::ProgramResult r =
        TrevikList({"-q", "-r", "-P", folder + ":", "-b", tree.Path("out " + folder + "/list"), tree.Path(folder + "/")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(tree.Path("out " + folder + "/list.txt")), platform::ToSystemCodePage(folder + ":a.txt\r\n"));
  }
}

TEST(TrevikListWin32, FolderTheCodePageCannotHoldIsEnteredAndItsQuestionMarksAreCounted) {
  TempTree tree;
  // Hebrew: neither 1252 nor 932 holds it.
  tree.File("in/עברית/a.txt", "a");
  tree.File("in/b.txt", "b");
  tree.Folder("out");
  const test::ProgramResult r = TrevikList({"-q", "-s", "-r", "-S", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
  EXPECT_EQ(list, "b.txt\r\n?????\\a.txt\r\n");
  EXPECT_NE(r.err.find("5 character(s) that the code page CP" + std::to_string(GetACP()) + " cannot hold"),
            std::string::npos)
      << r.err;
}

TEST(TrevikListWin32, ListsAreWrittenInTheAnsiCodePage) {
  TempTree tree;
  tree.File("in/日本語.txt", "a");
  tree.Folder("out");
  const test::ProgramResult r = TrevikList({"-q", "-r", "--lst", "--htm", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string name = GetACP() == 932 ? "\x93\xFA\x96\x7B\x8C\xEA.txt" : "???.txt";
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.lst")), name + "\r\n");
  // The link target is the name's UTF-8, percent-encoded, in every code page.
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.htm")),
            "<HTML><BODY>\r\n<A href=\"%E6%97%A5%E6%9C%AC%E8%AA%9E.txt\">" + name + "</a><BR>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(r.err.find("cannot hold") == std::string::npos, GetACP() == 932) << r.err;
}

} // namespace
} // namespace trevik::cli
