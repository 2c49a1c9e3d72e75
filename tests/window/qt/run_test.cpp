// Widget tests of whole runs through the "開始" and "中止" buttons and of closing the window mid-run.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string_view>

#include "support/temp_tree.h"
#include "window/qt/tri_check_box.h"
#include "../window_scenarios.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::CheckBox;
using run::RunState;

// The fixture that the shared scenarios play on (tests/window/window_scenarios.h says what it offers).
class RunTest : public WindowTest {
public:
  using During = DuringRun;
  void LayOut(int files) { LayOutRunFiles(tree, files); }
  void Open(const std::string& commandLine = "") { WindowTest::Open(commandLine); }
  // Types into the fields as a user would, clearing them first because key clicks are added to the
  // text already there. The target ends in "/", without which the start is refused, and the base
  // path carries no extension.
  void FillFields() {
    auto* target = Find<QLineEdit>("txtTarget");
    target->clear();
    QTest::keyClicks(target, Q(tree.Path("in/")));
    auto* base = Find<QLineEdit>("txtSavePath");
    base->clear();
    QTest::keyClicks(base, Q(tree.Path("out/list")));
  }
  // Without a point QTest clicks the middle of a widget, so names beginning with "chk" get a point
  // near the left edge. A click on "comStart" returns only when the run is over; whatever must
  // happen during the run has to be set up before it.
  void Click(const char* name) {
    // A check box takes a click on its box, a button anywhere.
    if (std::string_view(name).starts_with("chk")) QTest::mouseClick(Find(name), Qt::LeftButton, {}, QPoint(6, 6));
    else QTest::mouseClick(Find(name), Qt::LeftButton);
  }
  std::string Status() { return Find<QLabel>("lblStatus")->text().toStdString(); }
  // Tells whether a run is going on: the button reads "終了" when idle and "中止" during a run.
  std::string EndCaption() { return Find<QPushButton>("comEnd")->text().toStdString(); }
  bool PointerIsBusy() { return window->cursor().shape() == Qt::BusyCursor; }
  bool BoxChecked(const char* name) { return Find<window::qt::TriCheckBox>(name)->Value() == window::CheckState::Checked; }
  RunState State() { return window->Controller().State(); }
  bool Ended() { return window->Ended(); }
  // Not the opposite of Ended() at every moment: a window closed during a run stays visible until
  // the run has unwound.
  bool Shown() { return window->isVisible(); }
  void CloseWindow() { window->close(); }
  // Returned without a copy, so the object lives as long as the caller's variable; a caller that
  // drops the result closes no messages afterwards.
  MessageCloser CloseMessages() { return MessageCloser(); }
  std::string Expected(int files) { return RunFilesList(tree, files); }

  TempTree tree;
};

// The runs both windows play are written once, in tests/window/window_scenarios.h.
TEST_F(RunTest, StartRunsAWholeListingAndShowsTheCompletionMessage) {
  run_scenarios::StartRunsAWholeListingAndShowsTheCompletionMessage(*this);
}
TEST_F(RunTest, CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile) {
  run_scenarios::CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile(*this);
}

TEST_F(RunTest, CancelWhileTheSortShowsItsShareDoneKeepsTheOlderList) {
  run_scenarios::CancelWhileTheSortShowsItsShareDoneKeepsTheOlderList(*this);
}
TEST_F(RunTest, CancelDuringTheSearchWritesNoOutput) { run_scenarios::CancelDuringTheSearchWritesNoOutput(*this); }
TEST_F(RunTest, SecondStartDuringARunIsIgnored) { run_scenarios::SecondStartDuringARunIsIgnored(*this); }
TEST_F(RunTest, ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenCloses) {
  run_scenarios::ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenEnds(*this);
}
TEST_F(RunTest, OutputBoxCheckedDuringTheSearchIsWrittenToo) {
  run_scenarios::OutputBoxCheckedDuringTheSearchIsWrittenToo(*this);
}

TEST_F(RunTest, CsvBoxWritesTheTableAfterTheTextListWithItsOwnStatus) {
  run_scenarios::CsvBoxWritesTheTableAfterTheTextListWithItsOwnStatus(*this);
}

TEST_F(RunTest, IndexBoxWritesThePageAloneOrAfterTheListWithItsOwnStatus) {
  run_scenarios::IndexBoxWritesThePageAloneOrAfterTheListWithItsOwnStatus(*this);
}

TEST_F(RunTest, StartWithAWrongTargetShowsItsMessageAndChangesNothing) {
  // The path lacks its final "/", which is enough for the start to be refused. The button's
  // caption and the pointer must then look as if no run had begun.
  Open("/no/final/separator");
  MessageCloser closer;
  Click("comStart");
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "ファイルをリスト化するフォルダ名が不正です。");
  EXPECT_EQ(EndCaption(), "終了");
  EXPECT_FALSE(PointerIsBusy());
}

} // namespace
} // namespace trevik::test
