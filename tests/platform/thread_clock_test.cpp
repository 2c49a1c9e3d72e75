// Tests of the thread clock: work shows as time run, a sleep does not, and no more is counted than passed.
#include "platform/thread_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace trevik::platform {
namespace {

using namespace std::chrono_literals;
using Precise = std::chrono::steady_clock;

std::uint64_t Nanoseconds(Precise::duration d) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// Read again and again from one clock, as a worker does: the times follow
// the thread's own work, whatever else the machine runs meanwhile.
TEST(ThreadClockTest, CountsTheThreadsWorkAndNotItsSleep) {
  const ThreadClock clock;
  const Precise::time_point wallStart = Precise::now();
  const ThreadTimes start = clock.Now();
  // Work until the clock has counted 40 ms of it (a clock that never moves
  // fails at the bound instead of hanging).
  ThreadTimes worked = start;
  while (worked.running - start.running < 40'000'000 && Precise::now() - wallStart < 20s) worked = clock.Now();
  const Precise::duration wall = Precise::now() - wallStart;
  ASSERT_GE(worked.running - start.running, 40'000'000u) << "work did not show as time run";
  // What ran or waited for a core cannot be more than what passed, give or
  // take one of the coarsest clock's ticks.
  EXPECT_LE((worked.running - start.running) + (worked.waitingForCore - start.waitingForCore),
            Nanoseconds(wall + 16ms));

  std::this_thread::sleep_for(100ms);
  const ThreadTimes slept = clock.Now();
  EXPECT_LT(slept.running - worked.running, 50'000'000u) << "a sleep counted as time run";
  EXPECT_GE(slept.waitingForCore, worked.waitingForCore);
}

} // namespace
} // namespace trevik::platform
