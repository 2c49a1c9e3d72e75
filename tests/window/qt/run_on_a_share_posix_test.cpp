// Widget tests of a run on a share whose every request waits: "中止" pressed while the walk waits for it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

// "中止" pressed while the walk waits for a folder whose opening the
// stand-in holds until the test lets it go: the press is taken at the
// window's next turn, which the walk gives while it waits, so the run is
// back to "終了" with the folder still unanswered, and nothing is written.
// The press comes once the stand-in says it holds the opening.
TEST_F(WindowTest, CancelWhileTheWalkWaitsForASlowShareEndsTheRunWithoutItsAnswer) {
  if (const std::string missing = ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  TempTree source;
  GenerateTree(source, TreeShape{.seed = 5, .folders = 300, .links = false, .readOnly = false});
  std::string held;
  for (const auto& entry : std::filesystem::directory_iterator(source.Root()))
    if (entry.is_directory() && !entry.is_symlink() && (held.empty() || "/" + entry.path().filename().string() < held))
      held = "/" + entry.path().filename().string();
  ASSERT_FALSE(held.empty());
  TempTree place;
  place.Folder("share");
  place.File("out/list.txt", "older list\r\n");
  ShareHold hold(held);
  const MountedShare share(source.Root(), place.Path("share"), 1'000, &hold);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
  Open();
  auto* target = Find<QLineEdit>("txtTarget");
  target->clear();
  QTest::keyClicks(target, Q(place.Path("share") + "/"));
  auto* base = Find<QLineEdit>("txtSavePath");
  base->clear();
  QTest::keyClicks(base, Q(place.Path("out/list")));
  QTest::mouseClick(Find("chkSubFolda"), Qt::LeftButton, {}, QPoint(6, 6));

  QString statusAtPress;
  bool pressed = false;
  // Looks at every turn the run gives the window whether the stand-in holds
  // the folder yet.
  QTimer press;
  press.setInterval(0);
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (pressed || !hold.Held()) return;
    pressed = true;
    statusAtPress = Find<QLabel>("lblStatus")->text();
    QTest::mouseClick(Find("comEnd"), Qt::LeftButton);
  });
  MessageCloser closer;
  press.start();
  QTest::mouseClick(Find("comStart"), Qt::LeftButton);
  press.stop();
  // The run ended before the held folder was answered: only the test lets
  // it go, and only now.
  hold.Release();

  ASSERT_TRUE(pressed) << "the run ended before the walk came to the held folder";
  EXPECT_TRUE(statusAtPress.contains("を検索しています")) << statusAtPress.toStdString();
  EXPECT_TRUE(closer.shown.empty());
  EXPECT_EQ(ReadFileBytes(place.Path("out/list.txt")), "older list\r\n");
  EXPECT_EQ(FolderNames(place.Path("out")), std::vector<std::string>{"list.txt"});
  EXPECT_EQ(Find<QPushButton>("comEnd")->text(), "終了");
  EXPECT_EQ(window->Controller().State(), run::RunState::Idle);
}

} // namespace
} // namespace trevik::test
