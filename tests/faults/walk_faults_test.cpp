// Faults of the walk: folders that cannot be read or vanish, loops, dangling links and mazes of links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/window/fake_window.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"
#include "run/run_controller.h"

namespace trevik::faults {
namespace {

using test::TempTree;

// No completion message on a pipe.
const std::string kDone = "";

TEST(WalkFaults, AnUnreadableSubFolderIsNamedAndEverythingElseIsListed) {
  TempTree tree;
  tree.File("in/a.txt");
  tree.File("in/locked/secret.txt");
  tree.File("in/sub/b.txt");
  tree.Folder("out");
  tree.OpenToEveryone();
  tree.Mode("in/locked", 0333);
  FaultCase row("an unreadable sub-folder", "in/locked/ 0333; as nobody: trevik-list -s -r -S -b out/list in/",
                tree.Root());
  const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", "a.txt\r\nsub/b.txt\r\n"}}, [&] {
    return RunToolUnprivileged({"-s", "-r", "-S", "-b", tree.Path("out/list"), tree.Path("in/")});
  });
  if (std::string why; CouldNotStart(scene.run, &why)) {
    row.Skip(why);
    GTEST_SKIP() << why;
  }
  Judge(row, scene, 1,
        "trevik-list: cannot read " + tree.Path("in/locked/") + ": " + std::strerror(EACCES) + "\n" + kDone);
}

TEST(WalkFaults, LoopsAndDanglingLinksInTheTreeAreListedAndWalkedOnce) {
  const struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // under in/, and where they lead
    std::string list;
  } cases[] = {
      {"a loop of links in the tree", {{"sub/up", ".."}, {"sub/self", "."}}, "a.txt\r\nsub/b.txt\r\nsub/self\r\nsub/up\r\n"},
      {"a dangling link in the tree", {{"sub/gone", "../nothing"}}, "a.txt\r\nsub/b.txt\r\nsub/gone\r\n"},
  };
  for (const Case& c : cases) {
    TempTree tree;
    tree.File("in/a.txt");
    tree.File("in/sub/b.txt");
    tree.Folder("out");
    std::string done;
    for (const auto& [link, target] : c.links) {
      tree.Link("in/" + link, target);
      done += "in/" + link + " -> " + target + "; ";
    }
    FaultCase row(c.name, done + "trevik-list -s -r -S", tree.Root());
    const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", c.list}}, [&] {
      return RunTool({"-s", "-r", "-S", "-b", tree.Path("out/list"), tree.Path("in/")});
    });
    Judge(row, scene, 0, kDone);
  }
}

// Sixty-one folders side by side, each with two links to the next: followed,
// 2^60 paths from the first; with --no-follow, each folder once and its links
// listed as entries.
TEST(WalkFaults, AMazeOfLinksIsListedAtOnceWithoutFollowingLinks) {
  TempTree tree;
  MakeLinkMaze(tree.Path("in/"), 60, 1);
  tree.Folder("out");
  std::string list;
  for (int level = 0; level <= 60; ++level) {
    const std::string folder = std::to_string(level) + "/";
    if (level < 60) list += folder + "a\r\n" + folder + "b\r\n";
    list += folder + "f0\r\n";
  }
  FaultCase row("a maze of links with --no-follow", "in/0/ to in/60/, two links each to the next; trevik-list --no-follow -s -r in/",
                tree.Root());
  // In the file system's order: the lines are compared as a set.
  const Scene scene = RunAndCompare(tree.Path("out"), {}, [&] {
    return RunTool({"--no-follow", "-s", "-r", "-b", tree.Path("out/list"), tree.Path("in/")});
  });
  row.Said(SaidBy(scene.run));
  EXPECT_EQ(scene.run.status, 0) << scene.run.err;
  EXPECT_EQ(scene.run.err, kDone);
  // The one new file is the list: every level's file and links, nothing more.
  std::string written = test::ReadFileBytes(tree.Path("out/list.txt"));
  std::vector<std::string> lines, expected;
  for (std::size_t at = 0, end; (end = written.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(written.substr(at, end - at));
  for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2)
    expected.push_back(list.substr(at, end - at));
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  const Verdict kept = NothingLost({}, TakeSnapshot(tree.Path("out")), {{"list.txt", written}});
  row.Kept(kept.summary + ", " + std::to_string(lines.size()) + " lines");
  EXPECT_TRUE(kept.ok) << kept.summary;
}

// The window walks the maze link by link, as it always has: the user's
// Cancel ends it, and the older list stays.
TEST(WalkFaults, TheWindowCanCancelAWalkThroughAMazeOfLinks) {
  TempTree tree;
  MakeLinkMaze(tree.Path("in/"), 60, 1);
  tree.File("out/list.txt", kOlderList);
  FaultCase row("the window in a maze of links", "window's double: the maze, sub-folders; Cancel at the 2000th turn",
                tree.Root());
  test::FakeWindow window;
  window.texts[window::TextBox::txtTarget] = tree.Path("in/0/");
  window.texts[window::TextBox::txtSavePath] = tree.Path("out/list");
  window.values[window::CheckBox::chkSubFolda] = window::CheckState::Checked;
  run::RunController run(window, test::kRootCollation);
  std::stop_source stop;  // the Cancel click requests it
  window.At(2000, [&] { stop.request_stop(); });
  const Snapshot before = TakeSnapshot(tree.Path("out"));
  const run::RunOutcome outcome = run.Start(window.inputs.Request(), &window.inputs, stop.get_token());
  const Verdict kept = NothingLost(before, TakeSnapshot(tree.Path("out")), {});
  row.Said(std::string(outcome == run::RunOutcome::Cancelled ? "cancelled" : "not cancelled") + " after " +
           std::to_string(window.eventCalls) + " turns, " + std::to_string(window.messages.size()) + " messages");
  row.Kept(kept.summary);
  EXPECT_EQ(outcome, run::RunOutcome::Cancelled);
  // Each level of the descent gives one more turn, in which it sees the
  // cancel, and the first output's first line one.
  EXPECT_LE(window.eventCalls, 2000 + 61 + 1);
  EXPECT_EQ(window.messages, std::vector<std::string>{});
  EXPECT_EQ(run.State(), run::RunState::Idle);
  EXPECT_TRUE(kept.ok) << kept.summary;
}

// A folder that goes while the walk is on its way to it is named, and the
// run lists everything else.
// The folder removed may have been read ahead already: it is then listed as
// it was read; otherwise the walk names it. Either way the rest is listed.
TEST(WalkFaults, AFolderRemovedDuringTheWalkIsNamedOrListedAsReadAndTheRestIsListed) {
  TempTree tree;
  tree.File("in/a.txt");
  tree.File("in/x/x.txt");
  tree.File("in/y/y.txt");
  tree.Folder("out");
  FaultCase row("a folder removed during the walk",
                "window's double: whichever of in/x/, in/y/ is entered first removes the other", tree.Root());
  test::FakeWindow window;
  window.texts[window::TextBox::txtTarget] = tree.Path("in/");
  window.texts[window::TextBox::txtSavePath] = tree.Path("out/list");
  window.texts[window::TextBox::txtType] = "*.txt";
  window.values[window::CheckBox::chkSubFolda] = window::CheckState::Checked;
  window.values[window::CheckBox::chkFile] = window::CheckState::Checked;
  run::RunController run(window, test::kRootCollation);
  std::string removed;
  window.onStatus = [&] {
    for (const auto& [entered, other] : {std::pair{"x", "y"}, std::pair{"y", "x"}}) {
      if (removed.empty() && window.status.rfind(tree.Path("in/") + entered + "/", 0) == 0) {
        std::filesystem::remove_all(tree.Path("in/") + other);
        removed = other;
      }
    }
  };
  const Snapshot before = TakeSnapshot(tree.Path("out"));
  const run::RunOutcome outcome = run.Start(window.inputs.Request(), &window.inputs);
  ASSERT_FALSE(removed.empty());
  const std::string kept = removed == "x" ? "y" : "x";
  const auto& unreadable = run.Engine().UnreadableFolders();
  // Read before it went, it is in its place in the walk's order; opened
  // just before, it was read empty. Read and then removed before the read's
  // last call, it is listed as read and named too: the system ends the read of
  // a removed folder with ENOENT, and what came before may not be all of it.
  const std::string withoutIt = "a.txt\r\n" + kept + "/" + kept + ".txt\r\n";
  const std::string asRead = withoutIt + removed + "/" + removed + ".txt\r\n";
  const bool listedAsRead = test::ReadFileBytes(tree.Path("out/list.txt")) == asRead;
  const Verdict verdict =
      NothingLost(before, TakeSnapshot(tree.Path("out")), {{"list.txt", listedAsRead ? asRead : withoutIt}});
  row.Said((outcome == run::RunOutcome::Completed ? std::string("completed") : std::string("not completed")) +
           (unreadable.empty() ? std::string(", nothing named")
                               : ", named " + unreadable[0].path + ": " + unreadable[0].reason));
  row.Kept(verdict.summary);
  EXPECT_EQ(outcome, run::RunOutcome::Completed);
  ASSERT_LE(unreadable.size(), 1u);
  if (!unreadable.empty()) {
    EXPECT_EQ(unreadable[0].path, tree.Path("in/" + removed + "/"));
    EXPECT_EQ(unreadable[0].reason, std::strerror(ENOENT));
  }
  EXPECT_TRUE(verdict.ok) << verdict.summary;
}

// A short limit of open files: the workers never take the descriptors that
// the walk and the outputs need, and a read that finds none free waits for
// one, so every list is the one of a single thread, whatever the jobs.
TEST(WalkFaults, AShortLimitOfOpenFilesGivesTheListsOfOneThreadOnAnyNumberOfThreads) {
  TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 7, .folders = 400, .maxChildren = 8, .links = false, .readOnly = false});
  TempTree out;
  const auto run = [&](int limit, const std::string& jobs, const std::string& base) {
    std::vector<std::string> argv = {"prlimit", "--nofile=" + std::to_string(limit) + ":" + std::to_string(limit), "--",
                                     Tool(), "-q", "-s", "--lst", "--htm", "--txt", "-b", out.Path(base)};
    if (!jobs.empty()) argv.insert(argv.end(), {"--jobs", jobs});
    argv.push_back(tree.Root());
    return test::RunCommand(argv);
  };
  const auto lists = [&](const std::string& base) {
    std::string all;
    for (const char* ext : {".lst", ".htm", ".txt"}) all += ext + std::string(":") + test::ReadFileBytes(out.Path(base + ext)) + "\n";
    return all;
  };
  for (const int limit : {16, 32, 64}) {
    if (limit < 32 && !SanitizerRuntime().empty()) {
      // The sanitizers' checks make pipes of their own, to read memory they
      // are unsure of, which a run at so short a limit cannot spare: they
      // then find an object they check invalid.
      FaultCase row("a short limit of open files",
                    "prlimit --nofile=" + std::to_string(limit) + " trevik-list -s --lst --htm --txt", tree.Root());
      row.Skip("the sanitizers' checks need descriptors of their own");
      continue;
    }
    const test::CommandResult one = run(limit, "1", "one-" + std::to_string(limit));
    for (const std::string jobs : {"", "64"}) {
      const std::string name = "at ulimit -n " + std::to_string(limit) + (jobs.empty() ? ", default jobs" : ", --jobs " + jobs);
      FaultCase row("a short limit of open files",
                    "prlimit --nofile=" + std::to_string(limit) + " trevik-list -s --lst --htm --txt" +
                        (jobs.empty() ? "" : " --jobs " + jobs) + ", against --jobs 1",
                    tree.Root());
      SCOPED_TRACE(name);
      if (std::string why; CouldNotStart(one, &why)) {
        row.Skip(why);
        GTEST_SKIP() << why;
      }
      const std::string base = "many-" + std::to_string(limit) + "-" + (jobs.empty() ? "default" : jobs);
      const test::CommandResult many = run(limit, jobs, base);
      row.Said(SaidBy(many));
      const bool same = lists(base) == lists("one-" + std::to_string(limit));
      row.Kept(same ? "the three lists identical to --jobs 1's" : "lists DIFFER from --jobs 1's");
      EXPECT_EQ(one.status, 0) << one.err;
      EXPECT_EQ(many.status, 0) << many.err;
      EXPECT_EQ(many.err, one.err);
      EXPECT_EQ(many.err.find("cannot read"), std::string::npos) << many.err;
      EXPECT_TRUE(same);
    }
  }
}

} // namespace
} // namespace trevik::faults
