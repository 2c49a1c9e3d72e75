// Tests of a walk on a share whose every request waits: the host's turns while the walk waits, and a cancel in one.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "listing/recording_host.h"
#include "support/generated_tree.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using Clock = std::chrono::steady_clock;

// A host that cancels the walk in its `cancelAt`-th turn while waiting.
class WaitingHost : public test::RecordingHost {
public:
  void ProcessEventsWhileWaiting() override {
    if (++waitTurns == cancelAt && engine != nullptr) {
      cancelled = Clock::now();
      engine->Cancel();
    }
  }
  ListingEngine* engine = nullptr;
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
    host.engine = &engine;
    host.cancelAt = cancelAt;
    ListingOptions options;
    options.recurse = Recurse::Yes;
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

} // namespace
} // namespace trevik::listing
