// The time the calling thread has run and waited for a core, to tell a thread that waits on the system from one that works.
#pragma once

#include <cstdint>

namespace trevik::platform {

/// The calling thread's times so far, in nanoseconds.
struct ThreadTimes {
  std::uint64_t running = 0;         ///< on a core
  std::uint64_t waitingForCore = 0;  ///< ready to run but every core busy; 0 where the system cannot say
};

/// The times of the thread that made it, read as often as asked. Wall time
/// less both is the time the thread was blocked (on the file system, a lock,
/// a sleep). On Linux from the scheduler's own account
/// (/proc/thread-self/schedstat, opened once, when the clock is made), else
/// from the thread's CPU clock; on Windows from GetThreadTimes, counted in
/// clock ticks (about 15.6 ms), so that only a sum over many short stretches
/// means much. A clock is made, read and destroyed on one thread only.
class ThreadClock {
public:
  ThreadClock();
  ~ThreadClock();
  ThreadClock(const ThreadClock&) = delete;
  ThreadClock& operator=(const ThreadClock&) = delete;

  /// The times so far. Never fails: what the system will not give counts as
  /// zero, which only makes the thread look as if it was blocked.
  ThreadTimes Now() const;

  /// True when the clock keeps one of the process's file descriptors open
  /// (on Linux, the scheduler's account), for a caller that counts them.
  bool HoldsDescriptor() const { return account_ >= 0; }

private:
  int account_ = -1;  // where the system keeps the thread's waits for a core, open; -1 where there is none
};

} // namespace trevik::platform
