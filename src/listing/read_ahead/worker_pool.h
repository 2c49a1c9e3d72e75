// The read-ahead's worker threads: started one by one up to a most, joined, or let go at a cancel.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "listing/let_go_threads.h"

namespace trevik::listing::read_ahead {

/// The threads that run the workers. Start() is called under the signals'
/// lock (the workers start more from their own threads); the rest by the
/// read-ahead's owner.
class WorkerPool {
public:
  /// At most `most` threads in all.
  void SetMost(unsigned most) { most_.store(most); }
  unsigned Most() const { return most_.load(); }
  unsigned Running() const { return running_.load(); }

  /// Starts one thread running `job`. False when the system gives no more
  /// threads, and from then on the most is what runs: it is never asked
  /// again.
  bool Start(std::function<void()> job);
  /// Waits for every thread to end.
  void JoinAll();
  /// Lets every thread end in its own time (after a cancel: each ends after
  /// the request it is in): the process joins them (LetGoThreads()).
  void LetGoAll();

private:
  std::vector<EndingThread> threads_;
  std::atomic<unsigned> most_{0};
  std::atomic<unsigned> running_{0};
};

} // namespace trevik::listing::read_ahead
