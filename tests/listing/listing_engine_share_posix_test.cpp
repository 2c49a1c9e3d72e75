// Tests of a walk on a share whose every request waits: the host's turns while the walk waits, and a cancel in one.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "listing/parallel_walk.h"
#include "listing/recording_host.h"
#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using Clock = std::chrono::steady_clock;

// A host that requests the walk's stop in its `cancelAt`-th turn while waiting.
class WaitingHost : public test::RecordingHost {
public:
  void ProcessEventsWhileWaiting() override {
    if (++waitTurns == cancelAt) {
      cancelled = Clock::now();
      stop.request_stop();
    }
  }
  std::stop_source stop;
  long cancelAt = 0;
  long waitTurns = 0;
  std::optional<Clock::time_point> cancelled;
};

// With workers, the walk's own thread sends the share no request (each would
// hold it for the round trip) but waits for them, giving its host a turn
// every few milliseconds. A cancel in one ends the walk without waiting for
// the answers: the folder it waited for is neither read nor named.
TEST(ShareWalkTest, ACancelWhileTheWalkWaitsForASlowShareEndsTheWalkAtOnce) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  test::GenerateTree(source, test::TreeShape{.seed = 3, .folders = 60, .links = false, .readOnly = false});
  test::TempTree place;
  place.Folder("share");
  const test::MountedShare share(source.Root(), place.Path("share"), 200'000);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
  for (const long cancelAt : {1L, 40L}) {
    SCOPED_TRACE("cancelled in wait turn " + std::to_string(cancelAt));
    WaitingHost host;
    ListingEngine engine(host, test::kRootSort);
    host.cancelAt = cancelAt;
    ListingOptions options;
    options.recurse = Recurse::Yes;
    options.stop = host.stop.get_token();
    engine.Walk(place.Path("share") + "/", "*.*", options);
    const Clock::time_point returned = Clock::now();
    ASSERT_TRUE(host.cancelled) << "the walk gave " << host.waitTurns << " turns while waiting";
    EXPECT_TRUE(engine.Cancelled());
    EXPECT_EQ(host.waitTurns, cancelAt);
    EXPECT_TRUE(engine.UnreadableFolders().empty()) << engine.UnreadableFolders().front().path;
    // Far less than the one round trip that the walk would otherwise wait
    // for (the workers' last requests are left to end on their own).
    EXPECT_LT(std::chrono::duration<double>(returned - *host.cancelled).count(), 0.15);
  }
}

// On a share each sub-folder entry's examination is a round trip, so the
// workers plan each sub-folder as soon as its entry is read, while its
// parent's read goes on, and open it relative to a second hold of the
// parent: none of that may change what the walk lists, or when.
TEST(ShareWalkTest, WalkOnASlowShareListsWhatOneThreadLists) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  test::GenerateTree(source, test::TreeShape{.seed = 5, .folders = 80, .maxChildren = 6, .links = true});
  test::TempTree place;
  place.Folder("share");
  const test::MountedShare share(source.Root(), place.Path("share"), 1'000);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();
  parallel_walk::WalkSetup run;
  run.options.recurse = Recurse::Yes;
  const std::string root = place.Path("share") + "/";
  const parallel_walk::Seen one = parallel_walk::Walk(root, run, 1);
  ASSERT_GT(one.entries.size(), 80u);
  for (const unsigned threads : {4u, 32u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    parallel_walk::ExpectSame(one, parallel_walk::Walk(root, run, threads));
  }
}

} // namespace
} // namespace trevik::listing
