// Faults on a share: a cancel while every request waits for the file server, on the benchmark's FUSE stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "fault_table.h"
#include "scene.h"
#include "support/command.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"

namespace trevik::faults {
namespace {

using test::TempTree;

// The share stand-in of the benchmark, where the build made it.
const std::string kServer = TREVIK_BINARY_DIR "/bench/trevik-bench-share";

// A share mounted for the length of a case: a read-only view of `source`,
// every request answered after the delay.
class MountedShare {
public:
  MountedShare(const std::string& source, const std::string& at, long delayMicroseconds) : at_(at) {
    const test::CommandResult run = test::RunCommand(
        {kServer, "--delay-us", std::to_string(delayMicroseconds), "--keep", "0", source, at});
    mounted_ = run.status == 0;
    why_ = run.err;
  }
  ~MountedShare() {
    // Lazily: the workers of a cancelled run may still wait for their last
    // answers. swallowed: an unmount that fails leaves a mount that the next
    // boot clears; the case has its verdict.
    if (mounted_) (void)test::RunCommand({"fusermount3", "-u", "-z", at_});
  }
  MountedShare(const MountedShare&) = delete;
  MountedShare& operator=(const MountedShare&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

private:
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

// Why FUSE cannot be used here, or nothing.
std::string FuseMissing() {
  if (::access(kServer.c_str(), X_OK) != 0) return "the share stand-in was not built (libfuse3-dev is missing)";
  struct stat st {};
  if (::stat("/dev/fuse", &st) != 0) return "there is no /dev/fuse";
  if (test::RunCommand({"fusermount3", "--version"}).status != 0) return "fusermount3 is missing";
  return "";
}

// Ctrl-C and SIGTERM on a share whose every request waits: the run ends
// without waiting for the reads that were queued, within about one request's
// delay (the requests in flight are not interrupted), writes nothing, and
// the older list stays. The bound checked is generous, against a loaded
// machine; the table shows the time measured.
TEST(ShareFaults, ACancelOnASlowShareEndsWithoutWaitingForQueuedReadsAndKeepsTheOlderList) {
  const std::string missing = FuseMissing();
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
      // Without waiting for queued reads: far less than the 300 folders at
      // a few requests each would take one by one.
      EXPECT_LT(s.secondsToEnd, 5.0 + 5 * delayMs / 1000.0);
    }
  }
}

} // namespace
} // namespace trevik::faults
