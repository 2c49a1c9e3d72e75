// The engine's sort and an interrupt that comes during it: the sort gives no turn, so it stops and lets the host take it.
#include "listing/listing_engine.h"

#include <csignal>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listing/recording_host.h"
#include "platform/terminal.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

// A host that takes the interrupts at the turns given while the engine
// waits, as trevik-list's does, and cancels at one; or takes none, as the
// window, which catches no signal.
class InterruptedHost : public test::RecordingHost {
public:
  explicit InterruptedHost(bool takes) : takes_(takes) {}
  void ProcessEventsWhileWaiting() override {
    ++waitingTurns;
    if (!takes_ || platform::TakeInterrupt() == platform::Interrupt::None) return;
    ++taken;
    stop.request_stop();
  }
  std::stop_source stop;
  int waitingTurns = 0;
  int taken = 0;

private:
  bool takes_;
};

// SIGTERM comes as the sort begins (the host's Sorting() call holds the run
// at that point): a host that takes it cancels the run with the sort
// stopped and nothing listed; one that takes none gets the whole sorted list.
TEST(EngineInterruptTest, AnInterruptAsTheSortBeginsStopsItForTheHostToTake) {
  test::TempTree tree;
  for (int i = 0; i < 300; ++i) tree.File("in/sub/f" + std::to_string((i * 7919) % 300) + ".txt");
  ListingOptions options;
  options.recurse = Recurse::Yes;
  options.sortList = true;
  options.relativeNames = true;
  std::vector<std::string> sorted;
  {
    test::RecordingHost host;
    ListingEngine engine(host, test::kRootSort);
    test::MakeList(engine, host, tree.Path("in/"), "*.*", options);
    sorted = engine.Entries().ToVector();
  }
  ASSERT_EQ(sorted.size(), 300u);
  platform::CatchInterrupts();
  while (platform::TakeInterrupt() != platform::Interrupt::None) {
  }
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "a host that takes the interrupt" : "a host that takes none");
    InterruptedHost host(takes);
    ListingEngine engine(host, test::kRootSort);
    ListingOptions stoppable = options;
    stoppable.stop = host.stop.get_token();
    host.onStatus = [&] {
      if (host.status == test::kSortingStatus) std::raise(SIGTERM);
    };
    test::MakeList(engine, host, tree.Path("in/"), "*.*", stoppable);
    if (takes) {
      EXPECT_EQ(host.taken, 1);
      EXPECT_TRUE(engine.Cancelled());
      EXPECT_TRUE(engine.Entries().ToVector().empty());
    } else {
      EXPECT_GE(host.waitingTurns, 1);
      EXPECT_FALSE(engine.Cancelled());
      EXPECT_EQ(engine.Entries().ToVector(), sorted);
    }
    while (platform::TakeInterrupt() != platform::Interrupt::None) {
    }
  }
}

} // namespace
} // namespace trevik::listing
