// Tests of the coarse steady clock: it never goes back, and it keeps time with the precise clock to its steps.
#include "platform/coarse_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace trevik::platform {
namespace {

using namespace std::chrono_literals;

TEST(CoarseClockTest, NeverGoesBackAndKeepsTimeWithThePreciseClockToAFewMilliseconds) {
  static_assert(CoarseClock::is_steady);
  for (const auto span : {30ms, 120ms}) {
    SCOPED_TRACE(std::to_string(span.count()) + " ms");
    const auto preciseStart = std::chrono::steady_clock::now();
    const auto coarseStart = CoarseClock::now();
    auto previous = coarseStart;
    while (std::chrono::steady_clock::now() - preciseStart < span) {
      const auto now = CoarseClock::now();
      ASSERT_GE(now, previous);
      previous = now;
    }
    const auto coarse = CoarseClock::now() - coarseStart;
    const auto precise = std::chrono::steady_clock::now() - preciseStart;
    // Its steps are a few milliseconds (a tick of the system's timer).
    EXPECT_GE(coarse, precise - 20ms);
    EXPECT_LE(coarse, precise + 20ms);
  }
}

} // namespace
} // namespace trevik::platform
