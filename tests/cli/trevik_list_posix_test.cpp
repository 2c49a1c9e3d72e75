// trevik-list end to end where POSIX alone can show it: unreadable folders for an unprivileged user, SIGINT.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_window.h"
#include "platform/terminal.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "trevik_list_fixture.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::ReadFileBytes;
using test::TempTree;

using TrevikListPosixTest = test::TrevikListFixture;

TEST_F(TrevikListPosixTest, UnreadableFoldersAreNamedAndTheRestIsListed) {
  tree.File("in/locked/secret.txt");
  tree.OpenToEveryone();
  tree.Mode("in/locked", 0333);
  const test::ProgramResult r = test::RunProgram(test::UnprivilegedCommand(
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
TEST_F(TrevikListPosixTest, InterruptCancelsAndKeepsTheOlderList) {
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
