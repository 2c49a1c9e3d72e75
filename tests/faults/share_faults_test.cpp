// Faults on a share: a cancel while every request waits for the file server, on the benchmark's FUSE stand-in.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "fault_table.h"
#include "scene.h"
#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik::faults {
namespace {

using test::MountedShare;
using test::TempTree;

// Ctrl-C and SIGTERM on a share whose every request waits: the run ends
// without waiting for the reads that were queued, within about one request's
// delay (the requests in flight are not interrupted, and the process ends
// once they are answered), writes nothing, and the older list stays. The
// bound checked is generous, against a loaded machine, yet below the three
// requests that the walk's own opening and first read of a folder cost; the
// table shows the time measured.
TEST(ShareFaults, ACancelOnASlowShareEndsWithoutWaitingForQueuedReadsAndKeepsTheOlderList) {
  const std::string missing = test::ShareStandInMissing();
  TempTree source;
  test::GenerateTree(source, test::TreeShape{.seed = 5, .folders = 300, .links = false, .readOnly = false});
  for (const long delayMs : {1L, 200L}) {
    for (const int signal : {SIGINT, SIGTERM}) {
      const std::string what = std::to_string(delayMs) + " ms a request, " + (signal == SIGINT ? "SIGINT" : "SIGTERM");
      FaultCase row("a cancel on a slow share",
                    "share stand-in, " + what + ", while walking: trevik-list -s --lst --htm --txt");
      SCOPED_TRACE(what);
      if (!missing.empty()) {
        row.Skip(missing);
        GTEST_SKIP() << missing;
      }
      TempTree place;
      place.Folder("share");
      place.File("out/list.txt", kOlderList);
      MountedShare share(source.Root(), place.Path("share"), delayMs * 1000);
      if (!share.Mounted()) {
        const std::string why = "FUSE cannot mount here: " + share.Why();
        row.Skip(why);
        GTEST_SKIP() << why;
      }
      const std::string shared = place.Path("share") + "/";
      const Snapshot before = TakeSnapshot(place.Path("out"));
      // A run too quick to be caught walking is tried again.
      Signalled s;
      for (int attempt = 0; attempt < 5 && !s.reached; ++attempt)
        s = RunAndSignalAt({Tool(), "-s", "--lst", "--htm", "--txt", "-b", place.Path("out/list"), shared},
                           WhileWalking(shared), signal);
      ASSERT_TRUE(s.reached) << "the run ended before it was caught walking: " << s.run.err;
      const Verdict kept = NothingLost(before, TakeSnapshot(place.Path("out")), {});
      row.Said(SaidBy(s.run) + ", ended " + std::to_string(static_cast<int>(s.secondsToEnd * 1000)) +
               " ms after the signal");
      row.Kept(kept.summary);
      EXPECT_EQ(s.run.status, 128 + signal) << s.run.err;
      EXPECT_TRUE(kept.ok) << kept.summary;
      // Without waiting for queued reads, nor for more than the requests in
      // flight: the walk's thread waits for its workers in turns, where the
      // signal reaches it.
      EXPECT_LT(s.secondsToEnd, 0.5 + 0.5 * delayMs / 1000.0);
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
// target can be opened (an open and a status, two requests on the share):
// the run ends without waiting for the second, writes nothing, and the
// older list stays. The bound is generous, against a loaded machine, yet
// below the two requests' delay.
TEST(ShareFaults, ACancelWhileTheTargetIsCheckedDoesNotWaitForTheCheck) {
  const std::string missing = test::ShareStandInMissing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  constexpr long kDelayMs = 200;
  TempTree source;
  source.File("a.txt", "a");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    TempTree place;
    place.Folder("share");
    place.File("out/list.txt", kOlderList);
    MountedShare share(source.Root(), place.Path("share"), kDelayMs * 1000);
    if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
    const std::string shared = place.Path("share") + "/";
    const Snapshot before = TakeSnapshot(place.Path("out"));
    const Signalled s = RunAndSignalAt({Tool(), "-s", "--lst", "--htm", "--txt", "-b", place.Path("out/list"), shared},
                                       WhileCheckingTheTarget(shared), signal, Stop::No);
    ASSERT_TRUE(s.reached) << "the run was not caught checking its target: " << s.run.err;
    EXPECT_EQ(s.run.status, 128 + signal) << s.run.err;
    const Verdict kept = NothingLost(before, TakeSnapshot(place.Path("out")), {});
    EXPECT_TRUE(kept.ok) << kept.summary;
    // The request in flight is waited out (FUSE holds the process for it);
    // the second is never sent.
    EXPECT_LT(s.secondsToEnd, 1.6 * kDelayMs / 1000.0) << "ended " << s.secondsToEnd << " s after the signal";
  }
}

} // namespace
} // namespace trevik::faults
