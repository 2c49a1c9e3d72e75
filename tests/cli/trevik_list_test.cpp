// trevik-list end to end on every platform: the program on real temporary folders, its files, messages and exit status.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "trevik_list_fixture.h"
#include "window/run_controller.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::ReadFileBytes;

using Result = test::ProgramResult;
using TrevikListTest = test::TrevikListFixture;

Result TrevikList(std::vector<std::string> args) {
  args.insert(args.begin(), test::TrevikListProgram(TREVIK_LIST_BINARY));
  return test::RunProgram(args);
}

// What the program writes to stderr for `utf8`: its messages reach a pipe in
// the system code page (UTF-8 in the tests' own C locale on POSIX), which
// the child shares with this process.
std::string OnStderr(std::string_view utf8) { return platform::ToSystemCodePage(utf8); }

TEST_F(TrevikListTest, WritesTheChosenListsAndSaysSo) {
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
  EXPECT_EQ(r.err, OnStderr(std::string(window::kMsgBadSavePath) + "\n"));
}

TEST_F(TrevikListTest, TargetChecksAndTheFinalSeparator) {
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
  EXPECT_EQ(r.err.rfind(OnStderr(std::string(window::kMsgCannotSave) + "\n" + tree.Path("nowhere/list.txt") + "\n"), 0), 0u)
      << r.err;
}

} // namespace
} // namespace trevik::cli
