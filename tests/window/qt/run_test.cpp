// Widget tests of whole runs through the "開始" and "中止" buttons and of closing the window mid-run.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "support/temp_tree.h"
#include "window/qt/tri_check_box.h"
#include "../window_scenarios.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::CheckBox;
using run::RunState;

// Runs whole listings over real files by pressing the window's buttons, then checks the messages,
// the output folder, the captions and the run state. The click on comStart returns only after the
// run has ended, so whatever must happen in between is handed to a DuringRun beforehand. Its
// callback returns false until the status or caption shows the wanted moment, then acts and
// returns true. A MessageCloser also has to exist before the click, as it records the message
// boxes of the run.
class RunTest : public WindowTest {
protected:
  void LayOut(int files) { LayOutRunFiles(tree, files); }
  // Clears each field first, because keyClicks adds to the text already there. The target needs
  // its final separator, or the run is refused; the save path has no extension, and the run makes
  // "list.txt" out of "list".
  void FillFields() {
    auto* target = Find<QLineEdit>("txtTarget");
    target->clear();
    QTest::keyClicks(target, Q(tree.Path("in/")));
    auto* base = Find<QLineEdit>("txtSavePath");
    base->clear();
    QTest::keyClicks(base, Q(tree.Path("out/list")));
  }
  void Click(const char* name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
  QString Status() { return Find<QLabel>("lblStatus")->text(); }
  QString EndCaption() { return Find<QPushButton>("comEnd")->text(); }
  // Takes the same count as LayOut; a different number would describe another tree.
  std::string Expected(int files) { return RunFilesList(tree, files); }

  TempTree tree;
};

TEST_F(RunTest, StartRunsAWholeListingAndShowsTheCompletionMessage) {
  LayOut(3);
  Open();
  FillFields();
  // QTest clicks the centre of a widget by default; this aims near its top left corner instead.
  QTest::mouseClick(Find("chkSoat"), Qt::LeftButton, {}, QPoint(6, 6));
  QString statusSeen, captionSeen;
  bool busySeen = false;
  // The status, caption and cursor are back to their idle values when the click returns, so they
  // are copied during the run.
  DuringRun watch([&] {
    if (Status().contains("を検索しています")) {
      statusSeen = Status();
      captionSeen = EndCaption();
      busySeen = window->cursor().shape() == Qt::BusyCursor;
      return true;
    }
    return false;
  });
  MessageCloser closer;
  Click("comStart");

  // Asserted, not just expected, because the next line reads the first element.
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), Expected(3));
  // A temporary file left behind would show up as a second name.
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_TRUE(statusSeen.startsWith(Q(tree.Path("in/")))) << statusSeen.toStdString();
  EXPECT_EQ(captionSeen, "中止");
  EXPECT_TRUE(busySeen);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(EndCaption(), "終了");
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(window->Controller().State(), RunState::Idle);
}

TEST_F(RunTest, StartWithAWrongTargetShowsItsMessageAndChangesNothing) {
  Open("/no/final/separator");
  MessageCloser closer;
  Click("comStart");
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "ファイルをリスト化するフォルダ名が不正です。");
  EXPECT_EQ(EndCaption(), "終了");
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(RunTest, CancelInTheMiddleOfWritingLeavesTheOlderListAndNoTemporaryFile) {
  LayOut(20);
  // Lies at the very path the run writes to, so its bytes show whether a cancelled run replaced
  // it.
  tree.File("out/list.txt", "older list\r\n");
  Open();
  FillFields();
  DuringRun cancel([&] {
    // This status belongs to the writing; during the search it reads differently, and a press then
    // would test the earlier phase.
    if (!Status().contains("作成中")) return false;
    Click("comEnd");
    return true;
  });
  MessageCloser closer;
  Click("comStart");

  // Shows that the press really took place during the writing.
  EXPECT_TRUE(cancel.done);
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(EndCaption(), "終了");
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(window->Controller().State(), RunState::Idle);
  // The press on comEnd may only stop the run, not end the window.
  EXPECT_FALSE(window->Ended());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(RunTest, CancelDuringTheSearchWritesNoOutput) {
  LayOut(5);
  Open();
  FillFields();
  DuringRun cancel([&] {
    if (!Status().contains("を検索しています")) return false;
    Click("comEnd");
    return true;
  });
  MessageCloser closer;
  Click("comStart");
  EXPECT_TRUE(cancel.done);
  EXPECT_TRUE(closer.shown.empty());
  // No older list was laid out here, so the folder has to stay empty.
  EXPECT_TRUE(FolderNames(tree.Path("out")).empty());
  EXPECT_EQ(EndCaption(), "終了");
}

TEST_F(RunTest, SecondStartDuringARunIsIgnored) {
  LayOut(5);
  Open();
  FillFields();
  // Both starting values are the opposite of what is expected, so the checks fail if the callback
  // never runs.
  RunState stateAfterSecondClick = RunState::Idle;
  std::size_t messagesAfterSecondClick = 99;
  MessageCloser closer;
  DuringRun again([&] {
    if (EndCaption() != "中止") return false;
    Click("comStart");
    stateAfterSecondClick = window->Controller().State();
    messagesAfterSecondClick = closer.shown.size();
    return true;
  });
  Click("comStart");

  EXPECT_TRUE(again.done);
  EXPECT_EQ(stateAfterSecondClick, RunState::Running);
  EXPECT_EQ(messagesAfterSecondClick, 0u);
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(closer.shown[0].text, "完了しました。");
  std::string written = ReadFileBytes(tree.Path("out/list.txt"));
  // Compares lengths only, which ignores the order of the lines but would reveal a list written
  // twice.
  EXPECT_EQ(written.size(), Expected(5).size());
}

TEST_F(RunTest, ClosingTheWindowMidRunCancelsRemovesTheTemporaryFileAndThenCloses) {
  LayOut(20);
  tree.File("out/list.txt", "older list\r\n");
  Open();
  FillFields();
  // Both flags start with the wrong answer, so only the callback can make the checks pass.
  bool visibleRightAfterClose = false;
  bool endedRightAfterClose = true;
  DuringRun closeNow([&] {
    if (!Status().contains("作成中")) return false;
    // Closing during a run only asks for it: the window is still visible and not ended right after
    // this call. Both change once the run has been cancelled and the click on comStart returns.
    window->close();
    visibleRightAfterClose = window->isVisible();
    endedRightAfterClose = window->Ended();
    return true;
  });
  MessageCloser closer;
  Click("comStart");

  EXPECT_TRUE(closeNow.done);
  EXPECT_TRUE(visibleRightAfterClose);
  EXPECT_FALSE(endedRightAfterClose);
  EXPECT_TRUE(window->Ended());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
}

TEST_F(RunTest, OutputBoxCheckedDuringTheSearchIsWrittenToo) {
  LayOut(3);
  Open();
  FillFields();
  // The output boxes are read again just before each output.
  DuringRun pick([&] {
    if (!Status().contains("を検索しています")) return false;
    // Ticked only after the start, yet it adds "list.lst" beside "list.txt".
    QTest::mouseClick(Find("chkCreateFile(0)"), Qt::LeftButton, {}, QPoint(6, 6));
    return true;
  });
  MessageCloser closer;
  Click("comStart");
  EXPECT_TRUE(pick.done);
  // Two outputs still give a single completion message.
  ASSERT_EQ(closer.shown.size(), 1u);
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.lst", "list.txt"}));
}

} // namespace
} // namespace trevik::test
