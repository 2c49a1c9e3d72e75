// Faults of the window's run: the Cancel command at each kind of point, through the tests' double of the window.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <optional>
#include <sys/resource.h>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/child_process.h"
#include "support/window/fake_window.h"
#include "support/temp_tree.h"
#include "run/run_controller.h"

namespace trevik::faults {
namespace {

using test::FakeWindow;
using test::TempTree;
using window::CheckBox;
using window::CheckState;
using window::TextBox;

// The order matters: a point's finished count takes this many entries from the front, and kWriting
// runs parallel to it.
const char* const kOutputs[] = {"list.lst", "list.htm", "list.txt"};
// Each text follows the output's full path to form a whole status, as in base + ".lst" +
// kWriting[0]. The click needs an exact match, so a changed wording would let the run go on
// uncancelled.
const std::string kWriting[] = {"（リストファイル）　を作成中です・・・・。", "（ＨＴＭＬファイル）　を作成中です・・・・。",
                                "（テキストファイル）　を作成中です・・・・。"};

// A window that lists in/ sorted, relative, into every output of out/list.
void Fill(FakeWindow& window, const TempTree& tree, const std::string& base) {
  window.texts[TextBox::txtTarget] = tree.Path("in/");
  window.texts[TextBox::txtSavePath] = base;
  for (CheckBox box : {CheckBox::chkSubFolda, CheckBox::chkFile, CheckBox::chkSoat, CheckBox::chkCreateFile0,
                       CheckBox::chkCreateFile1, CheckBox::chkCreateFile2})
    window.values[box] = CheckState::Checked;
}

TEST(WindowFaults, TheCancelCommandAtEachKindOfPointKeepsEveryListWholeOrAsItWas) {
  TempTree tree;
  for (const char* name : {"in/a.txt", "in/b.txt", "in/sub/c.txt", "in/sub/d.txt"}) tree.File(name);
  tree.Folder("ctl");
  std::map<std::string, std::string> control;
  {
    FakeWindow window;
    Fill(window, tree, tree.Path("ctl/list"));
    run::RunController run(window, test::kRootCollation);
    ASSERT_EQ(run.Start(window.inputs.Request(), &window.inputs), run::RunOutcome::Completed);
    for (const char* output : kOutputs) control[output] = test::ReadFileBytes(tree.Path(std::string("ctl/") + output));
  }
  const std::string base = tree.Path("out/list");
  const struct Point {
    const char* name;
    std::string status;  // the status text at which the click comes; empty: the walk's third turn
    int finished;        // outputs complete before it
  } points[] = {
      {"Cancel during the walk", "", 0},
      {"Cancel during the sort", std::string(run::kSortingStatus), 0},
      {"Cancel while writing .lst", base + ".lst" + kWriting[0], 0},
      {"Cancel while writing .htm", base + ".htm" + kWriting[1], 1},
      {"Cancel while writing .txt", base + ".txt" + kWriting[2], 2},
  };
  for (const Point& p : points) {
    for (const char* output : kOutputs) tree.File(std::string("out/") + output, kOlderList);
    FaultCase row(p.name, std::string("window's double, every output; the Cancel click ") +
                              (p.status.empty() ? "at the walk's third turn" : "with the status " + p.status),
                  tree.Root());
    FakeWindow window;
    Fill(window, tree, base);
    run::RunController run(window, test::kRootCollation);
    std::stop_source stop;  // the Cancel click requests it
    if (p.status.empty()) {
      window.At(3, [&] { stop.request_stop(); });
    } else {
      window.onStatus = [&] {
        if (window.status == p.status && run.State() == run::RunState::Running) stop.request_stop();
      };
    }
    Written written;
    for (int k = 0; k < p.finished; ++k) written[kOutputs[k]] = control[kOutputs[k]];
    const Snapshot before = TakeSnapshot(tree.Path("out"));
    const run::RunOutcome outcome = run.Start(window.inputs.Request(), &window.inputs, stop.get_token());
    const Verdict kept = NothingLost(before, TakeSnapshot(tree.Path("out")), written);
    row.Said(std::string(outcome == run::RunOutcome::Cancelled ? "cancelled" : "not cancelled") + ", " +
             (window.messages.empty() ? std::string("no message") : window.messages.back()) + ", " +
             (run.State() == run::RunState::Idle ? "Idle" : "not Idle"));
    row.Kept(kept.summary);
    EXPECT_EQ(outcome, run::RunOutcome::Cancelled);
    EXPECT_EQ(window.messages, std::vector<std::string>{});
    EXPECT_EQ(run.State(), run::RunState::Idle);
    EXPECT_EQ(window.endCaption, run::kCaptionExit);
    EXPECT_EQ(window.pointer, run::Pointer::Default);
    EXPECT_EQ(window.status, "");
    EXPECT_TRUE(kept.ok) << kept.summary;
  }
}

// A list larger than the file-size limit (ulimit -f) in the window's run:
// the write is refused, the box names the file and the system's reason, the
// window is Idle and the older list stays. The run is in a child whose own
// limit holds it at that byte; the window would otherwise be ended by the
// system's signal, which the child's end status would show.
TEST(WindowFaults, AListPastTheFileSizeLimitShowsItsBoxAndKeepsTheOlderList) {
  TempTree tree;
  tree.Folder("in");
  MakeFiles(tree.Path("in/"), std::string(95, 'n'), 3000);
  tree.File("out/list.txt", kOlderList);
  FaultCase row("the window's list past the file-size limit",
                "the window's double in a child with RLIMIT_FSIZE 64 KiB; .txt of 3000 names", tree.Root());
  const Snapshot before = TakeSnapshot(tree.Path("out"));
  std::string why;
  const std::optional<std::string> said = test::RunInChild(
      [&] {
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("limit not set");
        FakeWindow window;
        window.texts[TextBox::txtTarget] = tree.Path("in/");
        window.texts[TextBox::txtSavePath] = tree.Path("out/list");
        window.values[CheckBox::chkFile] = CheckState::Checked;
        window.values[CheckBox::chkCreateFile2] = CheckState::Checked;
        run::RunController run(window, test::kRootCollation);
        const run::RunOutcome outcome = run.Start(window.inputs.Request(), &window.inputs);
        const bool idle = run.State() == run::RunState::Idle && window.endCaption == run::kCaptionExit &&
                          window.pointer == run::Pointer::Default && window.status.empty();
        return std::string(outcome == run::RunOutcome::OutputFailed ? "failed" : "other") + "|" +
               (idle ? "idle" : "not idle") + "|" + (window.messages.empty() ? "" : window.messages.back());
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(said.has_value()) << why;
  const Verdict kept = NothingLost(before, TakeSnapshot(tree.Path("out")), {});
  row.Said(*said);
  row.Kept(kept.summary);
  EXPECT_EQ(said->rfind("failed|idle|" + std::string(run::kMsgCannotSave), 0), 0u) << *said;
  EXPECT_NE(said->find(tree.Path("out/list.txt")), std::string::npos) << *said;
  EXPECT_TRUE(said->ends_with(std::strerror(EFBIG))) << *said;
  EXPECT_TRUE(kept.ok) << kept.summary;
}

} // namespace
} // namespace trevik::faults
