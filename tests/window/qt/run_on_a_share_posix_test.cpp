// Widget tests of a run on a share whose every request waits: "中止" pressed, or the window closed, while the walk waits for it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "listing/let_go_threads.h"
#include "support/child_process.h"
#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

// A window whose target is the stand-in's view of a generated tree, its
// sub-folders listed too, with the opening of the tree's first folder held
// until the test lets it go, and an older list in the base path's folder.
class ShareRunTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (const std::string missing = ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
    GenerateTree(source, TreeShape{.seed = 5, .folders = 300, .links = false, .readOnly = false});
    std::string held;
    for (const auto& entry : std::filesystem::directory_iterator(source.Root()))
      if (entry.is_directory() && !entry.is_symlink() && (held.empty() || "/" + entry.path().filename().string() < held))
        held = "/" + entry.path().filename().string();
    ASSERT_FALSE(held.empty());
    place.Folder("share");
    place.File("out/list.txt", "older list\r\n");
    hold = std::make_unique<ShareHold>(held);
    share = std::make_unique<MountedShare>(source.Root(), place.Path("share"), 1'000, hold.get());
    if (!share->Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share->Why();
    Open();
    auto* target = Find<QLineEdit>("txtTarget");
    target->clear();
    QTest::keyClicks(target, Q(place.Path("share") + "/"));
    auto* base = Find<QLineEdit>("txtSavePath");
    base->clear();
    QTest::keyClicks(base, Q(place.Path("out/list")));
    QTest::mouseClick(Find("chkSubFolda"), Qt::LeftButton, {}, QPoint(6, 6));
  }

  // Starts the run and, at the first turn it gives the window once the
  // stand-in holds the folder, does `act`; returns when the run is over.
  // False when the run ended before the walk came to the held folder.
  bool RunAndAtTheHold(const std::function<void()>& act) {
    bool acted = false;
    QTimer at;
    at.setInterval(0);
    QObject::connect(&at, &QTimer::timeout, [&] {
      if (acted || !hold->Held()) return;
      acted = true;
      act();
    });
    at.start();
    QTest::mouseClick(Find("comStart"), Qt::LeftButton);
    at.stop();
    return acted;
  }

  // Closes the window at the hold, just after a press on "中止" when
  // `pressFirst`, and looks at what is left once the run is back.
  void CloseAtTheHold(bool pressFirst) {
    bool shownRightAfterClose = false;
    MessageCloser closer;
    const bool closed = RunAndAtTheHold([&] {
      if (pressFirst) QTest::mouseClick(Find("comEnd"), Qt::LeftButton);
      window->close();
      shownRightAfterClose = window->isVisible();
    });
    ASSERT_TRUE(closed) << "the run ended before the walk came to the held folder";
    // The window stays while the run unwinds, and goes once it is back.
    EXPECT_TRUE(shownRightAfterClose);
    EXPECT_TRUE(window->Ended());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Controller().State(), run::RunState::Idle);
    EXPECT_TRUE(closer.shown.empty());
    ExpectTheOlderListAlone();
  }

  // Nothing written: the older list stays, alone.
  void ExpectTheOlderListAlone() {
    EXPECT_EQ(ReadFileBytes(place.Path("out/list.txt")), "older list\r\n");
    EXPECT_EQ(FolderNames(place.Path("out")), std::vector<std::string>{"list.txt"});
  }

  // The window, and with it the run's read-ahead, before the share: the
  // workers still wait for their answers, which the hold lets come only now.
  void TearDown() override {
    WindowTest::TearDown();
    if (hold) hold->Release();
  }

  TempTree source;
  TempTree place;
  // The hold outlives the share, which lets it go before it unmounts.
  std::unique_ptr<ShareHold> hold;
  std::unique_ptr<MountedShare> share;
};

// "中止" pressed while the walk waits for a folder whose opening the
// stand-in holds until the test lets it go: the press is taken at the
// window's next turn, which the walk gives while it waits, so the run is
// back to "終了" with the folder still unanswered, and nothing is written.
// The press comes once the stand-in says it holds the opening.
TEST_F(ShareRunTest, CancelWhileTheWalkWaitsForASlowShareEndsTheRunWithoutItsAnswer) {
  QString statusAtPress;
  MessageCloser closer;
  const bool pressed = RunAndAtTheHold([&] {
    statusAtPress = Find<QLabel>("lblStatus")->text();
    QTest::mouseClick(Find("comEnd"), Qt::LeftButton);
  });
  // The run ended before the held folder was answered: only the test lets
  // it go, and only at its end.
  ASSERT_TRUE(pressed) << "the run ended before the walk came to the held folder";
  EXPECT_TRUE(statusAtPress.contains("を検索しています")) << statusAtPress.toStdString();
  EXPECT_TRUE(closer.shown.empty());
  ExpectTheOlderListAlone();
  EXPECT_EQ(Find<QPushButton>("comEnd")->text(), "終了");
  EXPECT_EQ(window->Controller().State(), run::RunState::Idle);
  EXPECT_TRUE(window->isVisible());
}

// The window closed while the walk waits for the held folder, alone or in
// the same turn as a press on "中止": the closing stops the run as the press
// does, and the program ends as soon as the run is back, with the folder
// still unanswered; neither the run nor the window's end waits for a share
// that does not answer.
TEST_F(ShareRunTest, ClosingTheWindowWhileTheWalkWaitsForAHungShareEndsItWithoutTheAnswer) {
  CloseAtTheHold(false);
}

TEST_F(ShareRunTest, ClosingTheWindowJustAfterCancelWhileTheWalkWaitsForAHungShareEndsItWithoutTheAnswer) {
  CloseAtTheHold(true);
}

// The program's end once the window closed at the hold is gone: as trevik's
// main ends (listing::EndOfProgram(), the window destroyed first), the
// process ends while the read that the closing let go still waits for the
// share, and its status is the window's. In a child of the test, which is
// the program here; a status of 97 says that the walk never came to the
// held folder, 98 that the end found nothing let go that still ran.
TEST_F(ShareRunTest, TheProgramEndsWhenTheWindowIsClosedWithoutWaitingForTheHeldRead) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    MessageCloser closer;
    const bool closed = RunAndAtTheHold([&] { window->close(); });
    if (!closed || !window->Ended()) ::_exit(97);
    window.reset();
    ::_exit(listing::EndOfProgram(0) == 0 ? 98 : 99);
  }
  const MainThreadEnd end = WaitUntilMainThreadEnds(child);
  hold->Release();
  const int status = end.reaped ? end.status : WaitForChild(child);
  EXPECT_TRUE(end.ended) << "the program did not end while the read it let go waited";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectTheOlderListAlone();
}

} // namespace
} // namespace trevik::test
