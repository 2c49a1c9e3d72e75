// The read-ahead's descriptors: how many it holds, how many it may, and the wait for one to come free.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>

namespace trevik::listing::read_ahead {

/// How often a read that found no descriptor free tries again: a worker
/// then leaves the folder to the walk, and the walk, after about two
/// seconds, names it unreadable.
constexpr int kWorkerDescriptorTries = 20;
constexpr int kWalkDescriptorTries = 400;

/// The descriptors of the folders that workers read and of those held open
/// for their sub-folders, counted against what the process may still open
/// less a margin kept for the walk's own reads and the outputs. Safe to use
/// from every thread.
class DescriptorBudget {
public:
  /// Takes the process's spare descriptors as the budget, where it has a
  /// limit, and returns how many of `mostWorkers` it leaves room for: each
  /// worker reads one folder at a time and may hold one more open. None
  /// when too few are spare.
  unsigned Fit(unsigned mostWorkers);

  void Took() { ++used_; }
  /// One descriptor closed: wakes the reads that wait for one.
  void Freed();
  /// Waits a few milliseconds, or until a descriptor is freed.
  void WaitForOne();
  /// Whether a folder may be held open for its sub-folders while each of
  /// `readers` still has a descriptor to read with.
  bool MayHold(unsigned readers) const { return used_.load() + readers + 1 < budget_; }

private:
  std::atomic<std::size_t> used_{0};
  std::size_t budget_ = std::numeric_limits<std::size_t>::max();
  std::mutex mutex_;
  std::condition_variable freed_;
};

} // namespace trevik::listing::read_ahead
