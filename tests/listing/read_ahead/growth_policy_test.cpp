// Tests of the read-ahead's growth policy: which measured reads call for more workers, and how many.
#include "listing/read_ahead/growth_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace trevik::listing::read_ahead {
namespace {

constexpr std::uint64_t kMicrosecond = 1000;

// Measures `reads` reads of `own` and `ran` nanoseconds each, with `running`
// of `most` workers; the last call for workers, 0 when none came.
unsigned MeasureReads(GrowthPolicy& policy, int reads, std::uint64_t own, std::uint64_t ran, unsigned running,
                      unsigned most) {
  unsigned wanted = 0;
  for (int k = 0; k < reads; ++k)
    if (const unsigned w = policy.Measured(own, ran, running, most); w != 0) wanted = w;
  return wanted;
}

TEST(GrowthPolicyTest, ReadsThatWaitOnTheFileSystemCallForWorkersAfterTwoLooks) {
  struct Case {
    const char* what;
    unsigned started, running, most;
    std::uint64_t own, ran;
    unsigned wanted;
  };
  const Case cases[] = {
      // Blocked 9 of every 10 ns: ten times the work's own threads, at most
      // four times as many as run.
      {"a share, bounded by four times the running", 14, 14, 64, 1000 * kMicrosecond, 100 * kMicrosecond, 56},
      {"a share, bounded by the most", 14, 14, 20, 1000 * kMicrosecond, 100 * kMicrosecond, 20},
      {"a cold disk, by the waiting", 2, 8, 64, 300 * kMicrosecond, 100 * kMicrosecond, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrowthPolicy policy;
    policy.StartedWith(c.started);
    // One look of eight measures is not enough: a stretch of stalls on a
    // busy machine must not start threads.
    EXPECT_EQ(MeasureReads(policy, 8, c.own, c.ran, c.running, c.most), 0u);
    EXPECT_EQ(MeasureReads(policy, 8, c.own, c.ran, c.running, c.most), c.wanted);
  }
}

TEST(GrowthPolicyTest, ReadsThatDoNotWaitCallForNoneAndAreMeasuredLessOften) {
  struct Case {
    const char* what;
    std::uint64_t own, ran;
  };
  const Case cases[] = {
      {"a warm disk: the reads run all the time", 100 * kMicrosecond, 95 * kMicrosecond},
      // Twice the work but under the least blocked time a read must show:
      // the workers' own locks or a loaded machine, not a file system.
      {"short waits only", 120 * kMicrosecond, 20 * kMicrosecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrowthPolicy policy;
    policy.StartedWith(14);
    EXPECT_EQ(MeasureReads(policy, 8 * 10, c.own, c.ran, 14, 64), 0u);
    // Ten quiet looks: one read in sixteen is measured, no fewer.
    int measured = 0;
    for (int read = 0; read < 64; ++read) measured += policy.Measures(14, 64) ? 1 : 0;
    EXPECT_EQ(measured, 4);
  }
}

TEST(GrowthPolicyTest, NoReadIsMeasuredOnceTheMostRun) {
  GrowthPolicy policy;
  policy.StartedWith(4);
  int measured = 0;
  for (int read = 0; read < 16; ++read) measured += policy.Measures(4, 4) ? 1 : 0;
  EXPECT_EQ(measured, 0);
  // And reads that do wait call for none beyond the most.
  EXPECT_EQ(MeasureReads(policy, 16, 1000 * kMicrosecond, 10 * kMicrosecond, 4, 4), 0u);
}

} // namespace
} // namespace trevik::listing::read_ahead
