// When the read-ahead starts more workers: while its reads spend most of their time waiting on the file system.
#pragma once

#include <atomic>
#include <cstdint>

namespace trevik::listing::read_ahead {

/// Decides, from measured reads, how many workers the reads call for. Every
/// read is measured to begin with, so that the first looks come after a few
/// dozen reads and a share gets its workers early in the run; a look is
/// taken every few measures. A look that finds the reads not waiting halves
/// how often they are measured (down to one read in sixteen: a measure
/// costs a few system calls); one that finds them waiting measures every
/// read again, and two such looks in a row call for as many more workers as
/// the waiting is longer than the work, at most four times as many as run.
/// Time spent waiting for a core, on a loaded machine, is not waiting on
/// the file system, so load alone calls for none. Safe to use from every
/// worker at once.
class GrowthPolicy {
public:
  /// How many workers the read-ahead started with: the unit that the
  /// reads' waiting multiplies.
  void StartedWith(unsigned workers) { startedWith_ = workers; }

  /// Counts one read about to begin; true when it is to be measured. None
  /// is while `running` workers are already `most`.
  bool Measures(unsigned running, unsigned most);

  /// Takes one measured read: `own` nanoseconds of wall time less the time
  /// it waited for a core, and `ran` nanoseconds of running. Returns how
  /// many workers the reads call for, or 0 when this measure calls for no
  /// change.
  unsigned Measured(std::uint64_t own, std::uint64_t ran, unsigned running, unsigned most);

private:
  unsigned startedWith_ = 0;
  // The time the measured reads took less the time they waited for a core,
  // and the time they ran, since the last look.
  std::atomic<std::uint64_t> ownNanoseconds_{0};
  std::atomic<std::uint64_t> runNanoseconds_{0};
  std::atomic<unsigned> reads_{0};
  std::atomic<unsigned> readsPerSample_{1};
  std::atomic<unsigned> samples_{0};
  std::atomic<unsigned> blockedSamples_{0};  // of those since the last look, blocked long
  std::atomic<unsigned> waitingLooks_{0};    // looks in a row that found the reads waiting
};

} // namespace trevik::listing::read_ahead
