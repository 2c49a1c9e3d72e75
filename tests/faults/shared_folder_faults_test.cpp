// Faults of folders that others may write: planted links and set-id files, two runs on one file, a cancel before the copy into a file, a killed run's partial file.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"
#include "run/run_controller.h"

namespace trevik::faults {
namespace {

using test::TempTree;

// No completion message on a pipe.
const std::string kDone = "";
// What the tool lists for the two files of MakeTarget, each line ended by CR LF; a name changed
// there must change here too.
const std::string kNewList = "a.txt\r\nsub/b.txt\r\n";

void MakeTarget(TempTree& tree) {
  tree.File("in/a.txt", "a");
  tree.File("in/sub/b.txt", "b");
}

// The tool adds ".txt" to `base`, so a base of "tmp/list" is checked as tmp/list.txt. `more` goes
// in ahead of "-b": with {"-P", "p/"} the result is -s -r -S -P p/ -b base target.
std::vector<std::string> Args(const std::string& base, const std::string& target,
                              const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"-s", "-r", "-S"};
  args.insert(args.end(), more.begin(), more.end());
  args.insert(args.end(), {"-b", base, target});
  return args;
}

std::vector<std::string> WithTool(const std::vector<std::string>& args) {
  // -q: as in the scene's runs, no line on where the list went.
  std::vector<std::string> argv = {Tool(), "-q"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// `argv` on a file system without unnamed files: the preload fails every
// O_TMPFILE, and a sanitizer's runtime is told that it comes after it.
std::vector<std::string> WithoutUnnamedFiles(const std::vector<std::string>& argv) {
  // Options already in the environment are kept in front, joined by a colon: "a=1" gives
  // "a=1:verify_asan_link_order=0". Unset and empty are treated alike, so no stray colon leads the
  // value.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> wrapped = {
      "env", std::string("LD_PRELOAD=") + TREVIK_NO_UNNAMED_FILES_PRELOAD,
      "ASAN_OPTIONS=" + std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
          "verify_asan_link_order=0"};
  // `env` sets the variables and then becomes the tool in the same process, so a signal sent to
  // that process reaches the tool, and the test program itself runs without the preload.
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// The mask can only be read by setting it, so it is 022 for a moment and then put back. It belongs
// to the whole process: call this while no other thread is creating files.
mode_t Umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// A flat folder of `count` names whose list, with a long prefix, is large
// enough to be caught while it is written; its list as `base` + ".txt".
std::string LongListOf(TempTree& tree, const std::string& folder, const std::string& stem, int count,
                       const std::vector<std::string>& more) {
  // `stem` also names the control run's folder, so two calls on one tree need different stems.
  // `more` must be what the run under test gets, since the returned bytes serve both as the
  // expected list and as its full size.
  tree.Folder(folder);
  MakeFiles(tree.Path(folder + "/"), stem, count);
  tree.Folder("ctl-" + stem);
  const CommandResult control = RunTool(Args(tree.Path("ctl-" + stem + "/list"), tree.Path(folder + "/"), more));
  EXPECT_EQ(control.status, 0) << control.err;
  return test::ReadFileBytes(tree.Path("ctl-" + stem + "/list.txt"));
}

// Adds 101 bytes to each line, so 10,000 names make a list of more than 1,010,000 bytes.
const std::vector<std::string> kLongPrefix = {"-P", std::string(100, 'p') + "/"};

// Both cases must end in the same refusal, whether or not the link's target exists: one would
// overwrite a file, the other create one.
TEST(SharedFolderFaults, RootRefusesAnotherUsersLinkInAStickyFolderAndWritesNothing) {
  const struct Case {
    const char* name;
    const char* leadsTo;
  } cases[] = {
      {"root and another user's link in a sticky folder", "secret/file"},
      {"root and another user's dangling link in a sticky folder", "secret/new"},
  };
  for (const Case& c : cases) {
    TempTree tree;
    FaultCase row(c.name, std::string("tmp/ 01777, tmp/list.txt -> ") + c.leadsTo + " made by 65534; as root: trevik-list -b tmp/list",
                  tree.Root());
    if (!test::HasPrivileges()) {
      row.Skip("only root can make a link another user's");
      continue;
    }
    MakeTarget(tree);
    tree.File("secret/file", kOlderList);
    tree.Mode("secret", 0700);
    tree.Folder("tmp");
    // The refusal rests on both halves of this mode: the sticky bit and the write permission for
    // everyone.
    tree.Mode("tmp", 01777);
    tree.Link("tmp/list.txt", tree.Path(c.leadsTo));
    // lchown changes the link itself; chown would go through it to secret/file, or fail on the
    // dangling one.
    ASSERT_EQ(::lchown(tree.Path("tmp/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
    // The whole tree is compared, not just tmp/, so that a write through the link into secret/
    // would show. The empty map allows no changed file.
    const Scene scene = RunAndCompare(tree.Root(), {}, [&] { return RunTool(Args(tree.Path("tmp/list"), tree.Path("in/"))); });
    const std::string link = tree.Path("tmp/list.txt");
    Judge(row, scene, 1,
          "trevik-list: cannot write " + link + ": not following " + link +
              ", another user's link in a sticky folder that everyone may write\n");
  }
}

TEST(SharedFolderFaults, AUsersOwnLinkInAStickyFolderIsFollowed) {
  TempTree tree;
  FaultCase row("another user's own link in a sticky folder",
                "tmp/ 01777, tmp/list.txt -> mine/list.txt, both 65534's; as 65534: trevik-list -b tmp/list", tree.Root());
  MakeTarget(tree);
  tree.File("mine/list.txt", kOlderList);
  tree.Folder("tmp");
  tree.Link("tmp/list.txt", tree.Path("mine/list.txt"));
  tree.OpenToEveryone();
  // Set after OpenToEveryone, so that this mode is the one in force during the run.
  tree.Mode("tmp", 01777);
  // Without privileges the test's own user has made the link and its target, so they already have
  // one owner and nothing is handed over.
  if (test::HasPrivileges()) {
    for (const char* own : {"mine", "mine/list.txt"})
      ASSERT_EQ(::chown(tree.Path(own).c_str(), test::kNobodyId, test::kNobodyId), 0);
    ASSERT_EQ(::lchown(tree.Path("tmp/list.txt").c_str(), test::kNobodyId, test::kNobodyId), 0);
  }
  // The new bytes are expected at mine/list.txt, where the link leads, and not at the link's own
  // name.
  const Scene scene = RunAndCompare(tree.Root(), {{"mine/list.txt", kNewList}},
                                    [&] { return RunToolUnprivileged(Args(tree.Path("tmp/list"), tree.Path("in/"))); });
  if (std::string why; CouldNotStart(scene.run, &why)) {
    row.Skip(why);
    return;
  }
  Judge(row, scene, 0, kDone);
}

// Another user swaps a set-id file of theirs in for the older list while
// root writes: the new list is root's and no program.
TEST(SharedFolderFaults, ASetIdFilePlantedDuringRootsRunGivesTheListNeitherOwnerNorMode) {
  TempTree tree;
  FaultCase row("a set-id file planted during root's run",
                "out/ 01777; while root writes out/list.txt, 65534 puts a 06777 file of theirs at its name", tree.Root());
  if (!test::HasPrivileges()) {
    row.Skip("only root can make a file another user's");
    return;
  }
  const std::string list = LongListOf(tree, "in", "entry-", 10000, kLongPrefix);
  tree.Folder("out");
  tree.Mode("out", 01777);
  tree.File("out/list.txt", kOlderList);
  const std::string out = tree.Path("out/");
  const Point writing = WhileWritingOutput(out, {"list.txt"}, 1, static_cast<long long>(kOlderList.size()),
                                           static_cast<long long>(list.size()));
  // Held at a write of the list's temporary file while the file is planted.
  bool planted = false;
  const Signalled signalled = SignalWhileHeld(
      WithTool(Args(tree.Path("out/list"), tree.Path("in/"), kLongPrefix)), HoldAtWrite(1, 100 * 1000), writing, 0, [&] {
        ::unlink(tree.Path("out/list.txt").c_str());
        tree.File("out/list.txt", "planted");
        planted = ::chown(tree.Path("out/list.txt").c_str(), test::kNobodyId, test::kNobodyId) == 0 &&
                  ::chmod(tree.Path("out/list.txt").c_str(), 06777) == 0;
      });
  EXPECT_TRUE(signalled.atPoint) << "the run was held elsewhere: " << signalled.heldAt;
  struct stat st {};
  ASSERT_EQ(::lstat(tree.Path("out/list.txt").c_str(), &st), 0);
  const unsigned expected = 0666 & ~Umask();
  Scene scene;
  scene.run = signalled.run;
  scene.kept.ok = planted && test::ReadFileBytes(tree.Path("out/list.txt")) == list && st.st_uid == 0 &&
                  st.st_gid == 0 && (st.st_mode & 07777) == expected;
  char said[64];
  std::snprintf(said, sizeof said, "list.txt whole, %u:%u, mode %04o", st.st_uid, st.st_gid, st.st_mode & 07777);
  scene.kept.summary = std::string(planted ? "" : "never planted; ") + said;
  EXPECT_TRUE(planted) << "the run was never held while it wrote: " << SaidBy(signalled.run);
  Judge(row, scene, 0, kDone);
}

// A folder that takes no new file: each run makes its list elsewhere and
// copies it in under a lock, so the file holds one of the two whole.
TEST(SharedFolderFaults, TwoRunsIntoOneFileThatCannotBeReplacedLeaveOneWholeList) {
  TempTree tree;
  FaultCase row("two runs at once into a file that cannot be replaced",
                "out/ 0555, out/list.txt 0666; as 65534, two trevik-list -b out/list at once (3 rounds), lists of 2 and 1.5 MB",
                tree.Root());
  const std::string first = LongListOf(tree, "one", "a-", 16000, kLongPrefix);
  const std::string second = LongListOf(tree, "two", "b-", 12000, kLongPrefix);
  tree.File("out/list.txt", kOlderList);
  tree.OpenToEveryone();
  tree.Mode("out/list.txt", 0666);
  // A folder of 0555 takes no new file beside the list, so the list cannot be replaced by a
  // rename; its own 0666 leaves writing in place. Root would pass over these modes, hence the
  // unprivileged runs.
  tree.Mode("out", 0555);
  const Snapshot before = TakeSnapshot(tree.Path("out"));
  Scene scene;
  // The loop only goes on while this holds, so it must start true; a failed round ends the loop
  // and is the one judged.
  scene.kept.ok = true;
  std::string rounds;
  for (int round = 0; round < 3 && scene.kept.ok; ++round) {
    // Each thread fills only its own element, and both are joined before either is read, so no
    // lock is needed here.
    CommandResult runs[2];
    {
      std::thread one([&] { runs[0] = RunToolUnprivileged(Args(tree.Path("out/list"), tree.Path("one/"), kLongPrefix)); });
      std::thread two([&] { runs[1] = RunToolUnprivileged(Args(tree.Path("out/list"), tree.Path("two/"), kLongPrefix)); });
      one.join();
      two.join();
    }
    for (const CommandResult& run : runs) {
      if (std::string why; CouldNotStart(run, &why)) {
        row.Skip(why);
        return;
      }
    }
    const Snapshot after = TakeSnapshot(tree.Path("out"));
    const std::string now = test::ReadFileBytes(tree.Path("out/list.txt"));
    scene.run = runs[0];
    scene.run.err += runs[1].err;
    // Two runs are judged as one: their messages are joined and the first status that is not 0
    // counts, so 0 and 1 give 1.
    scene.run.status = runs[0].status != 0 ? runs[0].status : runs[1].status;
    // Either run may finish last, so the bytes found are passed as the expected ones and compared
    // with both lists below. The unchanged inode shows that the file was written in place.
    const Verdict same = NothingLost(before, after, {{"list.txt", now}});
    scene.kept.ok = same.ok && (now == first || now == second) &&
                    after.at("list.txt").inode == before.at("list.txt").inode;
    rounds += std::string(rounds.empty() ? "" : ", ") +
              (now == first ? "first" : now == second ? "second" : "a mix of " + std::to_string(now.size()) + " bytes");
  }
  scene.kept.summary = "in the same file, whole, each round: " + rounds;
  Judge(row, scene, 0, kDone + kDone);
}

// Until the commit the file is not touched: a cancel leaves it whole.
TEST(SharedFolderFaults, SigintBeforeTheCopyIntoAFileKeepsTheOlderList) {
  TempTree tree;
  FaultCase row("SIGINT while writing a list that is copied in",
                "out/ 0555, out/list.txt 0666; as 65534, SIGINT while the list is made in the temporary folder",
                tree.Root());
  const std::string list = LongListOf(tree, "in", "entry-", 30000, kLongPrefix);
  tree.File("out/list.txt", kOlderList);
  tree.OpenToEveryone();
  tree.Mode("out/list.txt", 0666);
  tree.Mode("out", 0555);
  // The list's file of no name in the temporary folder has bytes, and more
  // than a buffer is still to come.
  const Point making = [&](const ProcessView& view) {
    for (const OpenFile& file : view.openFiles)
      if (file.target.find(" (deleted)") != std::string::npos && file.size > 0 &&
          file.size + 256 * 1024 < static_cast<long long>(list.size()))
        return true;
    return false;
  };
  const std::vector<std::string> argv =
      test::UnprivilegedCommand(WithTool(Args(tree.Path("out/list"), tree.Path("in/"), kLongPrefix)));
  // Held at a write of that file until the signal.
  Signalled signalled;
  const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
    signalled = SignalWhileHeld(argv, HoldAtWrite(1, 100 * 1000), making, SIGINT);
    return signalled.run;
  });
  if (std::string why; CouldNotStart(scene.run, &why)) {
    row.Skip(why);
    return;
  }
  EXPECT_TRUE(signalled.reached) << "the run was never held while it made its list: " << SaidBy(scene.run);
  EXPECT_TRUE(signalled.atPoint) << "the run was held elsewhere: " << signalled.heldAt;
  Judge(row, scene, 128 + SIGINT, "");
}

// Without unnamed files a killed run leaves its partial file; the next run
// writing that name finds it unlocked and removes it.
TEST(SharedFolderFaults, AKilledRunsPartialFileIsRemovedByTheNextRun) {
  TempTree tree;
  FaultCase row("SIGKILL without unnamed files, then another run",
                "O_TMPFILE fails (LD_PRELOAD); SIGKILL held at a write of .list.txt.trevik-partial-*; trevik-list again",
                tree.Root());
  const std::string list = LongListOf(tree, "in", "entry-", 10000, kLongPrefix);
  tree.File("out/list.txt", kOlderList);
  const std::string out = tree.Path("out/");
  const std::vector<std::string> argv =
      WithoutUnnamedFiles(WithTool(Args(tree.Path("out/list"), tree.Path("in/"), kLongPrefix)));
  const Snapshot before = TakeSnapshot(out);
  // Held at a write of the partial file until the signal.
  const Signalled killed = SignalWhileHeld(WithTool(Args(tree.Path("out/list"), tree.Path("in/"), kLongPrefix)),
                                           HoldAtWrite(1, 100 * 1000),
                                           OnceAPartialFileHoldsBytes(out, "list.txt", static_cast<long long>(list.size())),
                                           SIGKILL, {}, {TREVIK_NO_UNNAMED_FILES_PRELOAD});
  std::string partials;
  for (const auto& [name, entry] : TakeSnapshot(out))
    if (name.rfind(".list.txt.trevik-partial-", 0) == 0) partials += name + " ";
  const CommandResult again = test::RunCommand(argv);
  Scene scene;
  scene.run = again;
  scene.kept = NothingLost(before, TakeSnapshot(out), {{"list.txt", list}});
  scene.kept.summary = "killed: " + std::string(killed.reached ? "exit " + std::to_string(killed.run.status) : "never caught") +
                       ", left " + (partials.empty() ? std::string("no partial") : partials) + "; then " +
                       scene.kept.summary;
  scene.kept.ok = scene.kept.ok && killed.reached && killed.atPoint && killed.run.status == 128 + SIGKILL &&
                  partials.size() == 32;
  Judge(row, scene, 0, kDone);
}

} // namespace
} // namespace trevik::faults
