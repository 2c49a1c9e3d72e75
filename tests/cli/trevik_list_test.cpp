// trevik-list end to end: the binary on real temporary folders, its files, messages and exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_window.h"
#include "platform/terminal.h"
#include "support/command.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "window/run_controller.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

using Result = test::CommandResult;
using test::RunCommand;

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
