// Faults of a sorted list too large to be held whole (the tests' small bound on a run): its temporary folder full, unwritable or failing a read, and a cancel at each step of the merge.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::faults {
namespace {

using test::TempTree;

const char* const kOutputs[] = {"list.lst", "list.htm", "list.txt"};
// A run of 16 KiB of names: the tree below needs some twenty.
const char* const kRunBytes = "16384";

// The temporary folder and the bound on a run, for the runs of one case.
class SortRunsIn {
public:
  explicit SortRunsIn(const std::string& tmpdir) {
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    ::setenv("TREVIK_TEST_SORT_RUN_BYTES", kRunBytes, 1);
  }
  ~SortRunsIn() {
    ::unsetenv("TMPDIR");
    ::unsetenv("TREVIK_TEST_SORT_RUN_BYTES");
  }
  SortRunsIn(const SortRunsIn&) = delete;
  SortRunsIn& operator=(const SortRunsIn&) = delete;
};

class SortFaults : public ::testing::Test {
protected:
  void SetUp() override {
    tree.Folder("in");
    MakeFiles(tree.Path("in/"), std::string(60, 'n'), 3000);
    tree.Folder("tmp");
    tree.Folder("ctl");
    // The lists of one sort in memory: no run bound.
    const CommandResult control = RunTool(Args(tree.Path("ctl/list")));
    ASSERT_EQ(control.status, 0) << control.err;
    for (const char* output : kOutputs) control_[output] = test::ReadFileBytes(tree.Path(std::string("ctl/") + output));
    tree.Folder("out");
  }
  std::vector<std::string> Args(const std::string& base) const {
    return {"-s", "-S", "--lst", "--htm", "--txt", "-b", base, tree.Path("in/")};
  }
  std::vector<std::string> Argv() const {
    std::vector<std::string> argv = Args(tree.Path("out/list"));
    argv.insert(argv.begin(), {Tool(), "-q"});
    return argv;
  }
  void FreshOutputs() {
    for (const char* output : kOutputs) tree.File(std::string("out/") + output, kOlderList);
  }
  std::string Failed(const std::string& folder, const std::string& reason) const {
    return "trevik-list: cannot sort the list: the temporary folder " + folder +
           " cannot take its sorted runs or give them back: " + reason + "\n";
  }

  TempTree tree;
  std::map<std::string, std::string> control_;
};

TEST_F(SortFaults, SortedInRunsTheListsAreThoseOfOneSortAndNoTemporaryFileStays) {
  FaultCase row("a sorted list in runs", "TREVIK_TEST_SORT_RUN_BYTES=16384 trevik-list -s -S --lst --htm --txt in/",
                tree.Root());
  const SortRunsIn runs(tree.Path("tmp"));
  FreshOutputs();
  Written written;
  for (const char* output : kOutputs) written[output] = control_[output];
  const Scene scene = RunAndCompare(tree.Path("out"), written, [&] { return RunTool(Args(tree.Path("out/list"))); });
  Judge(row, scene, 0, "");
  EXPECT_TRUE(test::FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
}

TEST_F(SortFaults, ATemporaryFolderThatIsFullOrUnwritableFailsTheRunAndKeepsTheOlderLists) {
  {
    FaultCase row("a full temporary folder", "64 KiB tmpfs on tmp/ (unshare -m), TMPDIR=tmp/; sorted in runs",
                  tree.Root());
    std::string why;
    const std::optional<Scene> scene = InOwnMounts(
        [&] {
          std::string refused;
          if (!MountTmpfs(tree.Path("tmp"), 64 * 1024, &refused)) return Unavailable(refused);
          const SortRunsIn runs(tree.Path("tmp"));
          FreshOutputs();
          Scene seen = RunAndCompare(tree.Path("out"), {}, [&] { return RunTool(Args(tree.Path("out/list"))); });
          // Inside the mounts: what the tmpfs holds once the run is over.
          if (!test::FolderNames(tree.Path("tmp")).empty()) seen.kept = Verdict{false, "a file left in tmp/"};
          return seen;
        },
        &why);
    if (!scene) {
      row.Skip(why);
    } else {
      Judge(row, *scene, 1, Failed(tree.Path("tmp"), std::strerror(ENOSPC)));
    }
  }
  {
    FaultCase row("an unwritable temporary folder", "TMPDIR=tmp/ 0555; as nobody: sorted in runs", tree.Root());
    tree.OpenToEveryone();
    tree.Mode("tmp", 0555);
    const SortRunsIn runs(tree.Path("tmp"));
    FreshOutputs();
    for (const char* output : kOutputs) tree.Mode(std::string("out/") + output, 0666);
    const Scene scene =
        RunAndCompare(tree.Path("out"), {}, [&] { return RunToolUnprivileged(Args(tree.Path("out/list"))); });
    if (std::string why; CouldNotStart(scene.run, &why)) {
      row.Skip(why);
    } else {
      Judge(row, scene, 1, Failed(tree.Path("tmp"), std::strerror(EACCES)));
    }
    tree.Mode("tmp", 0755);
  }
}

// Held at the first run's sort and its spill during the walk and at the
// merge's first read back: a cancel at each keeps every older list; a run
// whose file is cut short there fails as a full folder does.
TEST_F(SortFaults, ACancelOrAReadThatFailsAtEachStepOfTheMergeKeepsTheOlderLists) {
  const SortRunsIn runs(tree.Path("tmp"));
  // Where the run stands: nothing written to the lists, and a sorted run's
  // file open (at the first key, the file that the first run's sort is for).
  pid_t heldPid = 0;
  const Point runsOpen = [&](const ProcessView& view) {
    heldPid = view.pid;
    bool run = false;
    for (const OpenFile& file : view.openFiles) {
      // The lists' temporary files are open from before the walk, to take
      // the sorted list as it is read back, and hold nothing until then.
      if (file.target.starts_with(tree.Path("out/")) && file.target.ends_with("(deleted)") && file.size != 0)
        return false;
      run = run || (file.target.starts_with(tree.Path("tmp/")) && file.target.ends_with("(deleted)"));
    }
    return run;
  };
  const struct Step {
    const char* name;
    std::string hold;
    Point at;
  } steps[] = {
      {"at the first run's first key", HoldAtTheSortsFirstKey(), runsOpen},
      {"at a run's spill", HoldAtASortedRunsFirstWrite(tree.Path("tmp")), runsOpen},
      {"at the merge's first read", HoldAtASortedRunsFirstRead(), runsOpen},
  };
  for (const Step& step : steps) {
    FaultCase row(std::string("SIGINT ") + step.name, std::string("SIGINT held ") + step.name + "; sorted in runs",
                  tree.Root());
    FreshOutputs();
    Signalled signalled;
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
      signalled = SignalWhileHeld(Argv(), step.hold, step.at, SIGINT);
      return signalled.run;
    });
    EXPECT_TRUE(signalled.reached) << "the run was never held: " << SaidBy(scene.run);
    EXPECT_TRUE(signalled.atPoint) << "held elsewhere, or with a list begun: " << signalled.heldAt;
    Judge(row, scene, 128 + SIGINT, "");
    EXPECT_TRUE(test::FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
  }
  {
    // Killed outright: the runs and the lists' temporary files have no
    // names, so nothing is left anywhere.
    FaultCase row("SIGKILL at the merge's first read", "SIGKILL held at the merge's first read; sorted in runs",
                  tree.Root());
    FreshOutputs();
    Signalled signalled;
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
      signalled = SignalWhileHeld(Argv(), HoldAtASortedRunsFirstRead(), runsOpen, SIGKILL);
      return signalled.run;
    });
    EXPECT_TRUE(signalled.reached) << "the run was never held: " << SaidBy(scene.run);
    Judge(row, scene, 128 + SIGKILL, "");
    EXPECT_TRUE(test::FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
  }
  {
    FaultCase row("a sorted run cut short", "held at the merge's first read; every run's file cut to 0 bytes",
                  tree.Root());
    FreshOutputs();
    Signalled signalled;
    const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
      signalled = SignalWhileHeld(Argv(), HoldAtASortedRunsFirstRead(), runsOpen, 0, [&] {
        // The disk that failed under the runs: each loses its bytes.
        const std::string fds = "/proc/" + std::to_string(heldPid) + "/fd/";
        for (const std::string& fd : test::FolderNames(fds)) {
          char target[4096];
          const ssize_t n = ::readlink((fds + fd).c_str(), target, sizeof target - 1);
          if (n <= 0) continue;
          const std::string text(target, static_cast<std::size_t>(n));
          if (!text.starts_with(tree.Path("tmp/")) || !text.ends_with("(deleted)")) continue;
          const int cut = ::open((fds + fd).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
          if (cut >= 0) ::close(cut);
        }
      });
      return signalled.run;
    });
    EXPECT_TRUE(signalled.reached) << "the run was never held: " << SaidBy(scene.run);
    Judge(row, scene, 1, Failed(tree.Path("tmp"), "a sorted run ended early in its temporary file"));
    EXPECT_TRUE(test::FolderNames(tree.Path("tmp")).empty()) << "a temporary file was left behind";
  }
}

// Where the temporary folder has no unnamed files, a run is a hidden named
// file for an instant; one that a killed run left there is removed by the
// next run, unless a live run holds it or it is another user's.
TEST_F(SortFaults, ANamedRunThatAKilledRunLeftIsRemovedByTheNextRun) {
  FaultCase row("a killed run's named scratch file", "tmp/.trevik-sort-dead123 unlocked, .trevik-sort-held45 locked, "
                                                     "O_TMPFILE failing (a preload); sorted in runs",
                tree.Root());
  const SortRunsIn runs(tree.Path("tmp"));
  tree.File("tmp/.trevik-sort-dead123", "left by a killed run");
  tree.File("tmp/.trevik-sort-held45", "held by a live run");
  const int held = ::open(tree.Path("tmp/.trevik-sort-held45").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  FreshOutputs();
  Written written;
  for (const char* output : kOutputs) written[output] = control_[output];
  const std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
  std::vector<std::string> argv = {"env", std::string("LD_PRELOAD=") + TREVIK_NO_UNNAMED_FILES_PRELOAD,
                                   "ASAN_OPTIONS=" + (asan.empty() ? asan : asan + ":") + "verify_asan_link_order=0"};
  const std::vector<std::string> tool = Argv();
  argv.insert(argv.end(), tool.begin(), tool.end());
  const Scene scene = RunAndCompare(tree.Path("out"), written, [&] { return test::RunCommand(argv); });
  Judge(row, scene, 0, "");
  ::close(held);
  EXPECT_EQ(test::FolderNames(tree.Path("tmp")), std::vector<std::string>{".trevik-sort-held45"});
}

} // namespace
} // namespace trevik::faults
