// Tests of the coarse steady clock: it never goes back, and it keeps time with the precise clock to within its step.
#include "platform/coarse_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace trevik::platform {
namespace {

using namespace std::chrono_literals;
using Precise = std::chrono::steady_clock;

// Each coarse reading is taken between two precise ones, so the comparison
// holds however long the machine keeps the test from running: a pause only
// widens the bracket. Only the coarse clock's own step is allowed for.
TEST(CoarseClockTest, NeverGoesBackAndKeepsTimeWithThePreciseClockToAFewMilliseconds) {
  static_assert(CoarseClock::is_steady);
  for (const auto span : {30ms, 120ms}) {
    SCOPED_TRACE(std::to_string(span.count()) + " ms");
    const Precise::time_point startBefore = Precise::now();
    const CoarseClock::time_point coarseStart = CoarseClock::now();
    const Precise::time_point startAfter = Precise::now();
    auto previous = coarseStart;
    while (Precise::now() - startAfter < span) {
      const auto now = CoarseClock::now();
      ASSERT_GE(now, previous);
      previous = now;
    }
    const Precise::time_point endBefore = Precise::now();
    const CoarseClock::time_point coarseEnd = CoarseClock::now();
    const Precise::time_point endAfter = Precise::now();
    ASSERT_GE(coarseEnd, previous);
    const auto coarse = coarseEnd - coarseStart;
    // At least the time that surely passed between the two readings, less the
    // lag the end reading may have; at most the time that may have passed,
    // plus the lag the start reading may have had.
    EXPECT_GE(coarse, (endBefore - startAfter) - CoarseClock::kStep);
    EXPECT_LE(coarse, (endAfter - startBefore) + CoarseClock::kStep);
  }
}

} // namespace
} // namespace trevik::platform
