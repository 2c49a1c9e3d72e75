// Faults of signals: a cancel by SIGINT, SIGTERM or SIGHUP at each kind of point, SIGKILL while writing, a standard error that is gone.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/command.h"
#include "support/temp_tree.h"
#include "support/unprivileged.h"

namespace trevik::faults {
namespace {

using test::TempTree;

const char* const kOutputs[] = {"list.lst", "list.htm", "list.txt"};

// A flat folder large enough that each writer has many lines still to write
// where it is held, and a maze of links whose walk would go on for a long
// time.
class SignalFaults : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tree_ = new TempTree;
    tree_->Folder("in/flat");
    MakeFiles(tree_->Path("in/flat/"), "entry-", 10000);
    MakeLinkMaze(tree_->Path("in/maze/"), 16, 4);
    tree_->Folder("ctl");
    const CommandResult control = RunTool(Args(tree_->Path("ctl/list"), tree_->Path("in/flat/")));
    ASSERT_EQ(control.status, 0) << control.err;
    for (const char* output : kOutputs) control_[output] = test::ReadFileBytes(tree_->Path(std::string("ctl/") + output));
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  // Every output, with a prefix that makes each line long enough that each
  // writer lasts a while.
  static std::vector<std::string> Args(const std::string& base, const std::string& target) {
    return {"-s", "-r", "-S", "-P", std::string(100, 'p') + "/", "--lst", "--htm", "--txt", "-b", base, target};
  }

  // The output folder with an older file of each list, mode 0640.
  static void FreshOutputs() {
    for (const char* output : kOutputs) {
      tree_->File(std::string("out/") + output, kOlderList);
      tree_->Mode(std::string("out/") + output, 0640);
    }
  }

  // Runs `argv` with fresh outputs held at `hold`, signals it there, and
  // judges the outputs; `at` must hold where the run stands.
  static Scene SignalledAt(const std::string& out, const Written& written, const std::vector<std::string>& argv,
                           const std::string& hold, const faults::Point& at, int signal) {
    FreshOutputs();
    Signalled signalled;
    Scene scene = RunAndCompare(out, written, [&] {
      signalled = SignalWhileHeld(argv, hold, at, signal);
      return signalled.run;
    });
    EXPECT_TRUE(signalled.reached) << "the run was never held: " << SaidBy(scene.run);
    EXPECT_TRUE(signalled.atPoint) << "the run was held elsewhere: " << signalled.heldAt;
    return scene;
  }

  // Past the first of the writer's buffers, so that the temporary file holds
  // bytes and most lines are still to come.
  static constexpr long long kHeldAtByte = 100 * 1000;
  static std::vector<std::string> Outputs() { return {kOutputs[0], kOutputs[1], kOutputs[2]}; }

  // The size of the `index`-th output once complete.
  static long long Size(int index) { return static_cast<long long>(control_[kOutputs[index]].size()); }

  static TempTree* tree_;
  static std::map<std::string, std::string> control_;
};

TempTree* SignalFaults::tree_ = nullptr;
std::map<std::string, std::string> SignalFaults::control_;

TEST_F(SignalFaults, ACancellingSignalAtEachKindOfPointKeepsEveryListWholeOrAsItWas) {
  const std::string out = tree_->Path("out/");
  // Each run is held at its point by the hold preload (a folder of the walk
  // opened, the sort's first key, a write of the output's temporary file)
  // until the signal is pending on its main thread.
  const long long older = static_cast<long long>(kOlderList.size());
  const struct Point {
    const char* name;
    std::string target;
    int finished;  // outputs complete before the signal: replaced whole
    std::string hold;
    faults::Point at;
    bool sorts = true;  // else the lists are filled as the walk goes
  } points[] = {
      {"during the walk", tree_->Path("in/maze/0/"), 0, HoldWhenFolderOpened(tree_->Path("in/maze/5")),
       WhileWalking(tree_->Path("in/maze/"))},
      {"during a walk that fills the lists as it goes", tree_->Path("in/maze/0/"), 0,
       HoldWhenFolderOpened(tree_->Path("in/maze/5")), WhileWalking(tree_->Path("in/maze/")), false},
      {"during the sort", tree_->Path("in/flat/"), 0, HoldAtTheSortsFirstKey(), WhileSorting(tree_->Path("in/flat"), out)},
      // The three lists are filled at once, each put in place only once all
      // are written: held at a write of each, none is replaced yet.
      {"while writing the first list written", tree_->Path("in/flat/"), 0, HoldAtWrite(1, kHeldAtByte), WhileWritingOutput(out, Outputs(), 1, older, Size(0))},
      {"while writing the second list written", tree_->Path("in/flat/"), 0, HoldAtWrite(2, kHeldAtByte), WhileWritingOutput(out, Outputs(), 1, older, Size(0))},
      {"while writing the third list written", tree_->Path("in/flat/"), 0, HoldAtWrite(3, kHeldAtByte), WhileWritingOutput(out, Outputs(), 1, older, Size(0))},
  };
  const struct Signal {
    const char* name;
    int number;
  } signals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const Point& p : points) {
    for (const Signal& s : signals) {
      FaultCase row(std::string(s.name) + " " + p.name,
                    std::string(s.name) + " " + p.name + " of trevik-list -s -r " + (p.sorts ? "-S " : "") +
                        "-P … --lst --htm --txt " +
                        (p.finished == 0 && p.target.find("maze") != std::string::npos ? "in/maze/0/" : "in/flat/"),
                    tree_->Root());
      Written written;
      for (int k = 0; k < p.finished; ++k) written[kOutputs[k]] = control_[kOutputs[k]];
      std::vector<std::string> argv = Args(tree_->Path("out/list"), p.target);
      if (!p.sorts) std::erase(argv, std::string("-S"));
      argv.insert(argv.begin(), Tool());
      const Scene scene = SignalledAt(out, written, argv, p.hold, p.at, s.number);
      // Nothing to say on a cancel: standard error is no terminal here.
      Judge(row, scene, 128 + s.number, "");
    }
  }
}

// A standard error that takes nothing (a pipe nobody reads) must not keep a
// signal from cancelling the run, however close before the run's wait for
// it the signal comes: each run is held by the hold preload at the last
// instant before it would wait for room on standard error, after every look
// it takes at the signals, and signalled there; only then does it wait.
TEST(StderrFaults, ASignalJustBeforeAWaitForAStandardErrorThatTakesNothingCancelsTheRun) {
  TempTree tree;
  // Enough unreadable folders that their reports fill the pipe's page many
  // times over, each told during the walk.
  for (int i = 0; i < 400; ++i) tree.File("in/locked" + std::to_string(i) + "/secret.txt");
  tree.Folder("out");
  tree.OpenToEveryone();
  for (int i = 0; i < 400; ++i) tree.Mode("in/locked" + std::to_string(i), 0333);
  const std::string out = tree.Path("out/");
  for (const auto& [name, signalNumber] : {std::pair{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
    // A copy for the lambda below: Clang 14 cannot capture a structured binding.
    const int number = signalNumber;
    FaultCase row(std::string(name) + " just before a wait for standard error",
                  std::string(name) + " held before the wait for a one-page stderr pipe nobody reads; as nobody: "
                                      "trevik-list -s -b out/list in/ (400 folders it cannot read)",
                  tree.Root());
    tree.File("out/list.txt", kOlderList);
    tree.Mode("out/list.txt", 0666);
    Signalled signalled;
    const Scene scene = RunAndCompare(out, {}, [&] {
      signalled = SignalWhileHeld(
          test::UnprivilegedCommand({Tool(), "-s", "-b", tree.Path("out/list"), tree.Path("in/")}),
          HoldBeforeAWaitForStderr(), [](const ProcessView& view) { return view.stderrUnread > 0; }, number, {}, {},
          HeldStderr::PipeNobodyReads);
      return signalled.run;
    });
    if (std::string why; CouldNotStart(scene.run, &why)) {
      row.Skip(why);
      continue;
    }
    EXPECT_TRUE(signalled.reached) << "the run never came to wait for standard error: " << SaidBy(scene.run);
    EXPECT_TRUE(signalled.atPoint) << "held while the pipe held nothing: " << signalled.heldAt;
    EXPECT_NE(signalled.heldAt.find("standard error"), std::string::npos) << signalled.heldAt;
    // What the pipe took are whole reports; the rest is dropped.
    JudgeHolding(row, scene, 128 + number, {"trevik-list: cannot read " + tree.Path("in/locked")});
  }
}

TEST_F(SignalFaults, SigkillWhileWritingLeavesNothingWhereFilesCanBeUnnamed) {
  FaultCase row("SIGKILL while writing .lst", "SIGKILL held at a write of the .lst's temporary file", tree_->Root());
  const std::string out = tree_->Path("out/");
  std::vector<std::string> argv = Args(tree_->Path("out/list"), tree_->Path("in/flat/"));
  argv.insert(argv.begin(), Tool());
  // Held at a write of the .lst's temporary file until the signal.
  const Scene scene = SignalledAt(out, {}, argv, HoldAtWrite(1, kHeldAtByte),
                                  WhileWritingOutput(out, Outputs(), 1, static_cast<long long>(kOlderList.size()), Size(0)),
                                  SIGKILL);
  Judge(row, scene, 128 + SIGKILL, "");
}

// Without /proc an unnamed file cannot be linked in: each list's temporary
// file has a name, and a killed run leaves them, saying plainly what they are.
TEST_F(SignalFaults, SigkillWhereFilesCannotBeUnnamedLeavesAPlainlyNamedPartialOfEachList) {
  FaultCase row("SIGKILL while writing the lists, /proc hidden",
                "unshare -m, a tmpfs over /proc; SIGKILL held at a write of a .list.*.trevik-partial-*", tree_->Root());
  const std::string out = tree_->Path("out/");
  std::string why;
  const std::optional<Scene> scene = InOwnMounts(
      [&] {
        std::string refused;
        if (!HideProc(&refused)) return Unavailable(refused);
        std::vector<std::string> argv = Args(tree_->Path("out/list"), tree_->Path("in/flat/"));
        argv.insert(argv.begin(), Tool());
        // Held at a write of the partial file written first until the
        // signal: the three lists are filled at once, so each has its own.
        FreshOutputs();
        const Snapshot before = TakeSnapshot(out);
        const Point anyHoldsBytes = [out](const ProcessView& view) {
          for (int k = 0; k < 3; ++k)
            if (OnceAPartialFileHoldsBytes(out, kOutputs[k], Size(k))(view)) return true;
          return false;
        };
        const Signalled signalled = SignalWhileHeld(argv, HoldAtWrite(1, kHeldAtByte), anyHoldsBytes, SIGKILL);
        Snapshot after = TakeSnapshot(out);
        // One partial file of each list is what this case expects to find;
        // the rest must be as it was.
        std::string partials;
        int partialCount = 0;
        for (auto it = after.begin(); it != after.end();) {
          bool partial = false;
          for (const char* output : kOutputs)
            partial = partial || (it->first.rfind("." + std::string(output) + ".trevik-partial-", 0) == 0 &&
                                  it->first.size() == std::string(output).size() + 23);
          if (partial) {
            partials += it->first + " ";
            ++partialCount;
            it = after.erase(it);
          } else {
            ++it;
          }
        }
        Scene judged;
        judged.run = signalled.run;
        // A sanitizer's runtime says at start that it cannot name the program
        // without /proc; that line is the build's, not trevik-list's.
        const std::string note = "WARNING: reading executable name failed";
        for (std::size_t at; (at = judged.run.err.find(note)) != std::string::npos;) {
          const std::size_t begin = judged.run.err.rfind('\n', at);
          const std::size_t end = judged.run.err.find('\n', at);
          judged.run.err.erase(begin == std::string::npos ? 0 : begin + 1,
                               (end == std::string::npos ? judged.run.err.size() : end + 1) -
                                   (begin == std::string::npos ? 0 : begin + 1));
        }
        judged.kept = NothingLost(before, after, {});
        judged.kept.summary += "; left: " + (partials.empty() ? std::string("no partial") : partials);
        judged.kept.ok = judged.kept.ok && signalled.reached && signalled.atPoint && partialCount == 3;
        return judged;
      },
      &why);
  if (!scene) {
    row.Skip(why);
    GTEST_SKIP() << why;
  }
  Judge(row, *scene, 128 + SIGKILL, "");
}

// A standard error that is gone must neither stop the run half way (leaving
// its temporary file) nor change its exit status; an unreadable folder makes
// trevik-list write to it in the middle of the run.
TEST(StderrFaults, AStandardErrorThatIsGoneNeitherStopsTheRunNorChangesItsStatus) {
  const struct Case {
    const char* name;
    test::StderrGone how;
  } cases[] = {
      {"stderr's reader gone (SIGPIPE)", test::StderrGone::ReaderGone},
      {"stderr closed", test::StderrGone::Closed},
  };
  for (const Case& c : cases) {
    TempTree tree;
    tree.File("in/a.txt");
    tree.File("in/locked/secret.txt");
    tree.Folder("out");
    tree.OpenToEveryone();
    tree.Mode("in/locked", 0333);
    FaultCase row(c.name, "in/locked/ 0333; as nobody: trevik-list -s -r -b out/list in/", tree.Root());
    const Scene scene = RunAndCompare(tree.Path("out"), {{"list.txt", "a.txt\r\n"}}, [&] {
      return test::RunWithStderrGone(
          test::UnprivilegedCommand({Tool(), "-s", "-r", "-b", tree.Path("out/list"), tree.Path("in/")}), c.how);
    });
    if (std::string why; CouldNotStart(scene.run, &why)) {
      row.Skip(why);
      continue;
    }
    Judge(row, scene, 1, "");
  }
}

} // namespace
} // namespace trevik::faults
