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
#include "run/run_controller.h"

namespace trevik::faults {
namespace {

using test::TempTree;

// Runs trevik-list on bad targets, base paths and options, on a very long pattern and into a full
// output, and holds each run to an exact exit status and error text. Each case first makes a
// FaultCase row, which notes the test's failures so far, and then runs the tool and judges the
// result. The row enters the table when it goes out of scope, marked failed if failures were added
// meanwhile, so it must be made before the run and live until the last check.
const std::string kSaid = "trevik-list: ";

TEST(CommandLineFaults, TargetsThatCannotBeListedAreNamedWithTheSystemsReason) {
  TempTree tree;
  tree.File("in/a.txt", "a");
  tree.Folder("locked");
  tree.File("out/list.txt", kOlderList);
  tree.OpenToEveryone();
  // Mode 0333 leaves write and search permission but takes away reading, so the folder can be
  // entered but not listed. It is set after the tree is opened to everyone, so that the wider
  // permissions do not undo it.
  tree.Mode("locked", 0333);
  const std::string cannotOpen = kSaid + "cannot open ";
  const struct Case {
    const char* name;
    std::string target;
    // True where the fault depends on permission bits: root passes over them, so the case has to
    // run as an ordinary user.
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
      {"a missing target whose name an override turns round", tree.Path("gpj.\u202Eexe"), false,
       cannotOpen + tree.Path("gpj.\\u{202E}exe/") + ": " + std::strerror(ENOENT) + "\n"},
  };
  for (const Case& c : cases) {
    // The root is handed over so that the row can cut it out of its texts and show short paths.
    FaultCase row(c.name, std::string(c.unprivileged ? "as nobody: " : "") + "trevik-list -b out/list " + c.target,
                  tree.Root());
    const std::vector<std::string> args = {"-b", tree.Path("out/list"), c.target};
    // The empty list of expected changes means that the older list must come through untouched.
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
      return c.unprivileged ? RunToolUnprivileged(args) : RunTool(args);
    });
    if (std::string why; CouldNotStart(scene.run, &why)) {
      // Marks the whole test as skipped, yet the loop goes on, so the remaining targets are still
      // tried.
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
    // The options only; the loop adds the target in/ after them, so that the tested option is the
    // sole fault.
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
      {"base path ending with / after an isolate and a line separator", {"-b", tree.Path("out/\u2067x\u2028/")},
       badBase + "must not end with /, it needs a file name: " + tree.Path("out/\\u{2067}x\\u{2028}/") + "\n"},
      {"--jobs with a right-to-left mark", {"--jobs", "4\u200F", "-b", tree.Path("out/list")},
       "trevik-list: option '--jobs' needs a whole number from 1 to " + std::to_string(cli::kMostJobs) +
           ", not '4\\u{200F}' (see trevik-list --help)\n"},
      {"an empty pattern", {"-p", "", "-b", tree.Path("out/list")},
       "trevik-list: a pattern is empty; '*' matches every name (see trevik-list --help)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(tree.Path("in/"));
    std::string done = "in out/: trevik-list";
    // Each argument is quoted so that an empty one stays visible in the table, as in '-b' ''.
    for (const std::string& arg : c.args) done += " '" + arg + "'";
    FaultCase row(c.name, done + " in/", tree.Root());
    // Run in the output folder, where "." would have made "..txt".
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] { return RunTool(args, tree.Path("out")); });
    // Status 2 marks a refused command line, unlike the 1 for a target that cannot be opened.
    Judge(row, scene, 2, c.err);
  }
}

// A pattern whose run between stars is longer than two 64-bit words: the
// names that differ from it in one character only, at the end of a word or
// beyond the first, or lack its first character, are left out; the ones
// that match, in either case, are listed.
TEST(CommandLineFaults, APatternWithARunOfMoreThan128CharactersMatchesOnlyWhatItSays) {
  TempTree tree;
  std::string run;
  // 65 pairs make 130 characters, with a ? at index 71 (pair 35) and at 129 (pair 64), so
  // wildcards fall in the second word and at the very end.
  for (int k = 0; k < 65; ++k) run += k == 35 || k == 64 ? "x?" : "xy";
  std::string filled = run;
  for (char& c : filled)
    if (c == '?') c = 'q';
  const auto changedAt = [&](std::size_t at) {
    // The indexes used below hold an x or y of the pattern, never a ?, so the z must break the
    // match. 63 and 127 end the first and second word, 100 lies inside the second, and 128 opens
    // the third.
    std::string name = filled;
    name[at] = 'z';
    return "b-" + name + ".txt";
  };
  std::string upper = filled;
  // The shift by letter works because the name holds nothing but x, y and q at this point.
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  for (const std::string& name : {"a-" + filled + ".txt", "c-" + upper + ".txt", changedAt(63), changedAt(100),
                                  changedAt(127), changedAt(128), "d-" + filled.substr(1) + ".txt"})
    tree.File("in/" + name);
  tree.File("out/list.txt", kOlderList);
  FaultCase row("a pattern with a run of 130 characters", "trevik-list -r -S -p '*<130 characters>*' in/", tree.Root());
  // Just two of the seven names may be listed: the lower-case one and its upper-case twin.
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", "a-" + filled + ".txt\r\nc-" + upper + ".txt\r\n"}}, [&] {
    return RunTool({"-r", "-S", "-q", "-p", "*" + run + "*", "-b", tree.Path("out/list"), tree.Path("in/")});
  });
  Judge(row, scene, 0, "");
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
    // No root is given, as these commands name no path in the tree.
    FaultCase row(c.name, "trevik-list " + c.option);
    const CommandResult run = RunTool({c.option});
    row.Said(SaidBy(run) + " (" + std::to_string(run.out.size()) + " bytes on stdout)");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  FaultCase row("--help into a full standard output", "trevik-list --help >/dev/full");
  // The shell opens the redirection and passes the tool's path as $0, which spares quoting it in
  // the script. Through exec the tool replaces the shell, so the status is its own. Writes to
  // /dev/full fail with ENOSPC.
  const CommandResult full = test::RunCommand({"sh", "-c", "exec \"$0\" --help >/dev/full", Tool()});
  row.Said(SaidBy(full));
  // Help that could not be written must not end with status 0, or a caller would take the lost
  // output for a success.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, std::string("trevik-list: cannot write to standard output: ") + std::strerror(ENOSPC) + "\n");
}

} // namespace
} // namespace trevik::faults
