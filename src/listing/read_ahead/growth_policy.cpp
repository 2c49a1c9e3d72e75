// When the read-ahead starts more workers, from the measured reads' waiting.
#include "listing/read_ahead/growth_policy.h"

#include <algorithm>
#include <cmath>

namespace trevik::listing::read_ahead {

namespace {

constexpr unsigned kMostReadsPerSample = 16;
constexpr unsigned kSamplesPerLook = 8;
// Blocked for less than this per folder, a read waits on the workers' own
// locks and the memory manager of a busy machine, not on a file system:
// a share's round trip, a disk's seek, even a virtual disk's read from its
// host's cache (a few hundred microseconds) takes longer.
constexpr double kLeastBlockedPerRead = 150e3;  // nanoseconds

} // namespace

bool GrowthPolicy::Measures(unsigned running, unsigned most) {
  return ++reads_ % readsPerSample_.load() == 0 && running < most;
}

unsigned GrowthPolicy::Measured(std::uint64_t own, std::uint64_t ran, unsigned running, unsigned most) {
  ownNanoseconds_ += own;
  runNanoseconds_ += ran;
  if (static_cast<double>(own) - static_cast<double>(ran) >= kLeastBlockedPerRead) ++blockedSamples_;
  if (++samples_ % kSamplesPerLook != 0 || running >= most) return 0;
  const double took = static_cast<double>(ownNanoseconds_.exchange(0));
  const double worked = std::max(1.0, static_cast<double>(runNanoseconds_.exchange(0)));
  const auto quiet = [this] {
    waitingLooks_ = 0;
    readsPerSample_ = std::min(kMostReadsPerSample, 2 * readsPerSample_.load());
    return 0u;
  };
  // Most of the reads must have waited: one that a busy machine held up
  // now and then says nothing of the file system.
  if (blockedSamples_.exchange(0) * 4 < kSamplesPerLook * 3) return quiet();
  // A read that keeps its core busy the whole time gains nothing from more
  // threads than cores; one that mostly waits on the file system (a share, a
  // cold disk) leaves its core to others, and as many more reads can be in
  // flight as the waiting is longer than the work. Below half the time
  // waiting, more threads would not help.
  const double ratio = took / worked;
  if (ratio < 2.0) return quiet();
  readsPerSample_ = 1;
  // Two looks in a row, and at most four times as many threads at a time: a
  // stretch of stalls on a busy machine starts a few threads at the most,
  // and a share has its workers after three looks.
  if (++waitingLooks_ < 2) return 0;
  const double wanted = std::ceil(static_cast<double>(std::max(1u, startedWith_)) * ratio);
  const double grown = 4.0 * std::max(1u, running);
  return static_cast<unsigned>(std::min<double>({static_cast<double>(most), wanted, grown}));
}

} // namespace trevik::listing::read_ahead
