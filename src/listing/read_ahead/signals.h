// What the read-ahead's workers and its walk tell each other: work to take, entries come, stop, memory gone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace trevik::listing::read_ahead {

/// The one lock between the workers and the walk, and what they wait on
/// under it. The lock guards the plan of folders (FolderPlan) and every
/// wait; the walk takes it only to wait or to wake workers.
struct Signals {
  std::mutex mutex;
  std::condition_variable workAvailable;     ///< workers wait here
  std::condition_variable entriesAvailable;  ///< the walk waits here
  /// Set for good at Stop(), and when a worker's memory ran out.
  std::atomic<bool> stopping{false};
  /// A worker's memory ran out: the walk throws std::bad_alloc at its next
  /// folder or chunk, as if it had run out itself.
  std::atomic<bool> outOfMemory{false};
  /// When Stop() first came; the walk's own.
  std::chrono::steady_clock::time_point stoppedAt;

  /// From the walk: stops every worker, and ends the walk's waits.
  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!stopping.load()) stoppedAt = std::chrono::steady_clock::now();
      stopping.store(true);
    }
    workAvailable.notify_all();
    // A walk that waits in another way than through its turn is not kept.
    entriesAvailable.notify_all();
  }

  /// From a worker whose memory ran out: every worker stops, and the walk
  /// meets the failure.
  void StopForMemory() {
    outOfMemory.store(true);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping.store(true);
    }
    workAvailable.notify_all();
    const std::lock_guard<std::mutex> lock(mutex);
    entriesAvailable.notify_all();
  }

  /// From a worker: the walk, should it wait, looks again.
  void WakeWalk() {
    const std::lock_guard<std::mutex> lock(mutex);
    entriesAvailable.notify_all();
  }
};

} // namespace trevik::listing::read_ahead
