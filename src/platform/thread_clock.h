// The time the calling thread has run and waited for a core, to tell a thread that waits on the system from one that works.
#pragma once

#include <cstdint>

namespace trevik::platform {

/// The calling thread's times so far, in nanoseconds.
struct ThreadTimes {
  std::uint64_t running = 0;         ///< on a core
  std::uint64_t waitingForCore = 0;  ///< ready to run but every core busy; 0 where the system cannot say
};

/// The calling thread's times. Wall time less both is the time it was
/// blocked (on the file system, a lock, a sleep). On Linux from the
/// scheduler's own account (/proc/thread-self/schedstat), else from the
/// thread's CPU clock; on Windows from GetThreadTimes, counted in clock ticks
/// (about 15.6 ms), so that only a sum over many short stretches means much.
/// All zero where the system gives nothing.
ThreadTimes CurrentThreadTimes();

} // namespace trevik::platform
