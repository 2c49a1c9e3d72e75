// Tests of the pump's gate and of the status line kept until the front end's next turn.
#include "run/event_pacing.h"

#include <gtest/gtest.h>

namespace trevik::run {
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

  // A gate due at once gives its first turn, then waits like any other.
  PumpGate first(std::chrono::hours(1), FirstPump::AtOnce);
  EXPECT_TRUE(first.Due());
  EXPECT_TRUE(first.Due());
  first.Pumped();
  EXPECT_FALSE(first.Due());
}

TEST(PendingStatus, TheLastTextSetIsGivenOnceThenNothingUntilItIsSetAgain) {
  PendingStatus status;
  EXPECT_FALSE(status.Take(TextForm::Display).has_value());
  status.Set("C:\\first\\", " を検索しています...");
  status.Set("C:\\second\\", " を検索しています...");
  EXPECT_EQ(status.Take(TextForm::Display), "C:\\second\\ を検索しています...");
  EXPECT_FALSE(status.Take(TextForm::Display).has_value());
  // Clearing is a change too: the window must paint the empty line.
  status.Set("", "");
  EXPECT_EQ(status.Take(TextForm::Display), "");
  EXPECT_FALSE(status.Take(TextForm::Display).has_value());
}

} // namespace
} // namespace trevik::run
