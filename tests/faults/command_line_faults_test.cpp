// Faults of the command line: targets that cannot be listed, base paths and patterns that name nothing, help and version.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "fault_table.h"
#include "scene.h"
#include "support/temp_tree.h"
#include "window/run_controller.h"

namespace trevik::faults {
namespace {

using test::TempTree;

const std::string kSaid = "trevik-list: ";

TEST(CommandLineFaults, TargetsThatCannotBeListedAreNamedWithTheSystemsReason) {
  TempTree tree;
  tree.File("in/a.txt", "a");
  tree.Folder("locked");
  tree.File("out/list.txt", kOlderList);
  tree.OpenToEveryone();
  tree.Mode("locked", 0333);
  const std::string cannotOpen = kSaid + "cannot open ";
  const struct Case {
    const char* name;
    std::string target;
    bool unprivileged;
    std::string err;
  } cases[] = {
      {"a target that is missing", tree.Path("missing"), false,
       cannotOpen + tree.Path("missing/") + ": " + std::strerror(ENOENT) + "\n"},
      {"a file as target, without a final /", tree.Path("in/a.txt"), false,
       cannotOpen + tree.Path("in/a.txt/") + ": " + std::strerror(ENOTDIR) + "\n"},
      {"a file as target, with a final /", tree.Path("in/a.txt/"), false,
       cannotOpen + tree.Path("in/a.txt/") + ": " + std::strerror(ENOTDIR) + "\n"},
      {"a target that cannot be read", tree.Path("locked/"), true,
       cannotOpen + tree.Path("locked/") + ": " + std::strerror(EACCES) + "\n"},
  };
  for (const Case& c : cases) {
    FaultCase row(c.name, std::string(c.unprivileged ? "as nobody: " : "") + "trevik-list -b out/list " + c.target,
                  tree.Root());
    const std::vector<std::string> args = {"-b", tree.Path("out/list"), c.target};
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
      return c.unprivileged ? RunToolUnprivileged(args) : RunTool(args);
    });
    if (std::string why; CouldNotStart(scene.run, &why)) {
      row.Skip(why);
      continue;
    }
    Judge(row, scene, 1, c.err);
  }
}

// A base path must name a file: with "." or ".." an extension makes a hidden
// "..txt"; an empty pattern would replace a good list with an empty one.
TEST(CommandLineFaults, BasePathsAndPatternsThatNameNothingAreRefusedAndChangeNothing) {
  TempTree tree;
  tree.File("in/a.txt", "a");
  tree.File("out/list.txt", kOlderList);
  const std::string badBase = kSaid + "the base path ";
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"base path .", {"-b", "."}, badBase + "must end with a file name, not . or ..: .\n"},
      {"base path ..", {"-b", ".."}, badBase + "must end with a file name, not . or ..: ..\n"},
      {"base path out/..", {"-b", tree.Path("out/..")},
       badBase + "must end with a file name, not . or ..: " + tree.Path("out/..") + "\n"},
      {"base path ending with /", {"-b", tree.Path("out/")},
       badBase + "must not end with /, it needs a file name: " + tree.Path("out/") + "\n"},
      {"an empty base path", {"-b", ""}, badBase + "is empty\n"},
      {"an empty pattern", {"-p", "", "-b", tree.Path("out/list")},
       "trevik-list: a pattern is empty; '*' matches every name (see trevik-list --help)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(tree.Path("in/"));
    std::string done = "in out/: trevik-list";
    for (const std::string& arg : c.args) done += " '" + arg + "'";
    FaultCase row(c.name, done + " in/", tree.Root());
    // Run in the output folder, where "." would have made "..txt".
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] { return RunTool(args, tree.Path("out")); });
    Judge(row, scene, 2, c.err);
  }
}

TEST(CommandLineFaults, HelpAndVersionAreTheOutputAndAFullOutputIsAFailure) {
  TempTree tree;
  const struct Case {
    const char* name;
    std::string option;
    std::string out;
  } cases[] = {
      {"--help", "--help", cli::HelpText()},
      {"--version", "--version", cli::VersionText()},
  };
  for (const Case& c : cases) {
    FaultCase row(c.name, "trevik-list " + c.option);
    const CommandResult run = RunTool({c.option});
    row.Said(SaidBy(run) + " (" + std::to_string(run.out.size()) + " bytes on stdout)");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  FaultCase row("--help into a full standard output", "trevik-list --help >/dev/full");
  const CommandResult full = test::RunCommand({"sh", "-c", "exec \"$0\" --help >/dev/full", Tool()});
  row.Said(SaidBy(full));
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, std::string("trevik-list: cannot write to standard output: ") + std::strerror(ENOSPC) + "\n");
}

} // namespace
} // namespace trevik::faults
