// Widget tests of a run on a share whose every request waits: "中止" pressed while the walk waits for it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <optional>

#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using Clock = std::chrono::steady_clock;

// A press at a moment of the user's choosing waits for the window's next
// turn; on a share, the walk gives one every few milliseconds while it waits
// for the answers, so the run is back to "終了" soon after, however slow the
// server, and nothing is written.
TEST_F(WindowTest, CancelWhileTheWalkWaitsForASlowShareEndsTheRunSoonAfterThePress) {
  if (const std::string missing = ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TempTree source;
  GenerateTree(source, TreeShape{.seed = 5, .folders = 300, .links = false, .readOnly = false});
  TempTree place;
  place.Folder("share");
  place.File("out/list.txt", "older list\r\n");
  const MountedShare share(source.Root(), place.Path("share"), 200'000);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
  Open();
  auto* target = Find<QLineEdit>("txtTarget");
  target->clear();
  QTest::keyClicks(target, Q(place.Path("share") + "/"));
  auto* base = Find<QLineEdit>("txtSavePath");
  base->clear();
  QTest::keyClicks(base, Q(place.Path("out/list")));
  QTest::mouseClick(Find("chkSubFolda"), Qt::LeftButton, {}, QPoint(6, 6));

  // Well into the walk: its target's check and first folder take a few
  // requests, and 300 folders many more.
  constexpr auto kPressAfter = std::chrono::milliseconds(1200);
  QString statusAtPress;
  std::optional<Clock::time_point> pressed;
  QTimer press;
  press.setSingleShot(true);
  press.setTimerType(Qt::PreciseTimer);
  QObject::connect(&press, &QTimer::timeout, [&] {
    pressed = Clock::now();
    statusAtPress = Find<QLabel>("lblStatus")->text();
    QTest::mouseClick(Find("comEnd"), Qt::LeftButton);
  });
  MessageCloser closer;
  const Clock::time_point started = Clock::now();
  press.start(kPressAfter);
  QTest::mouseClick(Find("comStart"), Qt::LeftButton);
  const Clock::time_point ended = Clock::now();

  ASSERT_TRUE(pressed) << "the run ended before the press";
  EXPECT_TRUE(statusAtPress.contains("を検索しています")) << statusAtPress.toStdString();
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(place.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(place.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(Find<QPushButton>("comEnd")->text(), "終了");
  EXPECT_EQ(window->Controller().State(), run::RunState::Idle);
  // From the moment the user pressed, not from the turn that took it: the
  // wait for that turn is what a slow share could make long. Generous
  // against a loaded machine, yet below two requests' delay.
  const double seconds = std::chrono::duration<double>(ended - (started + kPressAfter)).count();
  EXPECT_LT(seconds, 0.4) << "the press came " << std::chrono::duration<double>(*pressed - started).count()
                          << " s after the start";
}

} // namespace
} // namespace trevik::test
