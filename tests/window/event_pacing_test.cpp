// Tests of the pump's gate and of the status line kept until the window's next turn.
#include "window/event_pacing.h"

#include <gtest/gtest.h>

namespace trevik::window {
namespace {

TEST(PumpGate, NoIntervalIsAlwaysDueAndALongOneNotBeforeItPassed) {
  PumpGate eager(std::chrono::milliseconds(0));
  EXPECT_TRUE(eager.Due());
  eager.Pumped();
  EXPECT_TRUE(eager.Due());

  PumpGate slow(std::chrono::hours(1));
  EXPECT_FALSE(slow.Due());
  slow.Pumped();
  EXPECT_FALSE(slow.Due());
}

TEST(PendingStatus, TheLastTextSetIsGivenOnceThenNothingUntilItIsSetAgain) {
  PendingStatus status;
  EXPECT_FALSE(status.Take().has_value());
  status.Set("C:\\first\\", " を検索しています...");
  status.Set("C:\\second\\", " を検索しています...");
  EXPECT_EQ(status.Take(), "C:\\second\\ を検索しています...");
  EXPECT_FALSE(status.Take().has_value());
  // Clearing is a change too: the window must paint the empty line.
  status.Set("", "");
  EXPECT_EQ(status.Take(), "");
  EXPECT_FALSE(status.Take().has_value());
}

} // namespace
} // namespace trevik::window
