// The window program started as a user starts it: its help and version, and no display to open the window on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command.h"

namespace {

using trevik::test::CommandResult;
using trevik::test::RunCommand;

// trevik with `arguments`, in an environment of `variables` alone.
CommandResult Trevik(const std::vector<std::string>& variables, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin", "HOME=/nonexistent"};
  argv.insert(argv.end(), variables.begin(), variables.end());
  argv.push_back(TREVIK_WINDOW_BINARY);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunCommand(argv);
}

// GNU programs' --help and --version print and exit, no display needed.
TEST(WindowProgram, HelpAndVersionPrintAndExitWithoutADisplay) {
  const CommandResult version = Trevik({}, {"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "trevik " TREVIK_PROJECT_VERSION "\n");
  EXPECT_EQ(version.err, "");
  const CommandResult help = Trevik({}, {"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: trevik [FOLDER/]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const CommandResult japanese = Trevik({"LC_ALL=ja_JP.UTF-8"}, {"--help"});
  EXPECT_EQ(japanese.status, 0) << japanese.err;
  if (japanese.out.rfind("Usage:", 0) == 0) GTEST_SKIP() << "no ja_JP.UTF-8 locale here (scripts/setup.sh makes none)";
  EXPECT_EQ(japanese.out.rfind("使い方: trevik [FOLDER/]\n", 0), 0u) << japanese.out;
}

// Without a display, or with one that nothing answers on, one line says so
// and the status is 1, where Qt alone would abort (134).
TEST(WindowProgram, NoDisplayIsSaidInOneLineWithStatusOne) {
  for (const std::vector<std::string>& variables :
       {std::vector<std::string>{}, std::vector<std::string>{"DISPLAY=:98765"},
        std::vector<std::string>{"QT_QPA_PLATFORM=xcb"}, std::vector<std::string>{"WAYLAND_DISPLAY=trevik-none"}}) {
    SCOPED_TRACE(::testing::PrintToString(variables));
    const CommandResult r = Trevik(variables, {"/tmp/"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err,
              "trevik: no display to open the window on (DISPLAY, WAYLAND_DISPLAY); trevik-list lists without one\n");
    EXPECT_EQ(r.out, "");
  }
}

} // namespace
