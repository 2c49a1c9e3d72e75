// Faults of the window's run: the Cancel command at each kind of point, through the tests' double of the window.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fault_table.h"
#include "scene.h"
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

const char* const kOutputs[] = {"list.lst", "list.htm", "list.txt"};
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
    run::RunController run(window.inputs, window, test::kRootCollation);
    ASSERT_EQ(run.Start(), run::RunOutcome::Completed);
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
    run::RunController run(window.inputs, window, test::kRootCollation);
    if (p.status.empty()) {
      window.At(3, [&] { run.ExitOrCancel(); });
    } else {
      window.onStatus = [&] {
        if (window.status == p.status && run.State() == run::RunState::Running) run.ExitOrCancel();
      };
    }
    Written written;
    for (int k = 0; k < p.finished; ++k) written[kOutputs[k]] = control[kOutputs[k]];
    const Snapshot before = TakeSnapshot(tree.Path("out"));
    const run::RunOutcome outcome = run.Start();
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

} // namespace
} // namespace trevik::faults
