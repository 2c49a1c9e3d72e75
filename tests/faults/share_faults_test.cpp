// Faults on a share: a cancel while the walk or the target's check waits for the file server, on the FUSE share stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fault_table.h"
#include "scene.h"
#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik::faults {
namespace {

using test::MountedShare;
using test::TempTree;

// The first folder under the top of `root`, as the share names it.
std::string FirstFolderOf(const std::string& root) {
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(root))
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back("/" + entry.path().filename().string());
  std::sort(folders.begin(), folders.end());
  return folders.empty() ? "/" : folders.front();
}

// Ctrl-C and SIGTERM on a share whose every request waits, while the walk
// waits for a folder whose opening the server never answers: the run ends
// without that answer and without the reads queued behind it (the request
// in flight gives way only as the process ends), writes nothing, and the
// older list stays. The stand-in holds the opening of that folder, and the
// signal goes once it says so.
TEST(ShareFaults, ACancelOnASlowShareEndsWithoutWaitingForQueuedReadsAndKeepsTheOlderList) {
  const std::string missing = test::ShareStandInMissing();
  TempTree source;
  test::GenerateTree(source, test::TreeShape{.seed = 5, .folders = 300, .links = false, .readOnly = false});
  const std::string heldFolder = FirstFolderOf(source.Root());
  for (const long delayMs : {1L, 200L}) {
    for (const int signal : {SIGINT, SIGTERM}) {
      const std::string what = std::to_string(delayMs) + " ms a request, " + (signal == SIGINT ? "SIGINT" : "SIGTERM");
      FaultCase row("a cancel on a slow share",
                    "share stand-in, " + what + ", while the walk waits for a folder never answered: trevik-list -s --lst --htm --txt");
      SCOPED_TRACE(what);
      if (!missing.empty()) {
        row.Skip(missing);
        GTEST_SKIP() << missing;
      }
      TempTree place;
      place.Folder("share");
      place.File("out/list.txt", kOlderList);
      test::ShareHold hold(heldFolder);
      MountedShare share(source.Root(), place.Path("share"), delayMs * 1000, &hold);
      if (!share.Mounted()) {
        const std::string why = "FUSE cannot mount here: " + share.Why();
        row.Skip(why);
        GTEST_SKIP() << why;
      }
      const std::string shared = place.Path("share") + "/";
      const Snapshot before = TakeSnapshot(place.Path("out"));
      const Signalled s = SignalWhileShareHeld({Tool(), "-s", "--lst", "--htm", "--txt", "-b", place.Path("out/list"), shared},
                                               hold, WhileWalking(shared), signal);
      ASSERT_TRUE(s.reached) << "the walk never came to the held folder: " << s.run.err;
      const Verdict kept = NothingLost(before, TakeSnapshot(place.Path("out")), {});
      row.Said(SaidBy(s.run) + ", the held folder never answered");
      row.Kept(kept.summary);
      EXPECT_TRUE(s.atPoint) << "the run was not walking the share when held";
      EXPECT_EQ(s.run.status, 128 + signal) << s.run.err;
      EXPECT_TRUE(kept.ok) << kept.summary;
    }
  }
}

// The signal is caught (so trevik-list's run has begun) and nothing under
// `inFolder` is open yet: the run is checking that its target can be opened.
Point WhileCheckingTheTarget(const std::string& inFolder) {
  const Point walking = WhileWalking(inFolder);
  return [walking](const ProcessView& view) {
    std::ifstream status("/proc/" + std::to_string(view.pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) != 0) continue;
      const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
      const bool both = (caught >> (SIGINT - 1) & 1) != 0 && (caught >> (SIGTERM - 1) & 1) != 0;
      return both && !walking(view);
    }
    return false;
  };
}

// Ctrl-C and SIGTERM right after the start, while the run checks that its
// target can be opened: the stand-in holds that opening and never answers
// it, and the signal goes once it says so. The run ends without the
// answer, writes nothing, and the older list stays.
TEST(ShareFaults, ACancelWhileTheTargetIsCheckedDoesNotWaitForTheCheck) {
  const std::string missing = test::ShareStandInMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempTree source;
  source.File("a.txt", "a");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    TempTree place;
    place.Folder("share");
    place.File("out/list.txt", kOlderList);
    test::ShareHold hold("/");
    MountedShare share(source.Root(), place.Path("share"), 0, &hold);
    if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
    const std::string shared = place.Path("share") + "/";
    const Snapshot before = TakeSnapshot(place.Path("out"));
    const Signalled s = SignalWhileShareHeld({Tool(), "-s", "--lst", "--htm", "--txt", "-b", place.Path("out/list"), shared},
                                             hold, WhileCheckingTheTarget(shared), signal);
    ASSERT_TRUE(s.reached) << "the run never opened its target: " << s.run.err;
    EXPECT_TRUE(s.atPoint) << "the run was not checking its target when held";
    EXPECT_EQ(s.run.status, 128 + signal) << s.run.err;
    const Verdict kept = NothingLost(before, TakeSnapshot(place.Path("out")), {});
    EXPECT_TRUE(kept.ok) << kept.summary;
  }
}

} // namespace
} // namespace trevik::faults
