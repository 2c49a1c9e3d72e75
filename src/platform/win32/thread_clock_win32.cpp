// The calling thread's times from GetThreadTimes.
#include "platform/thread_clock.h"

#include <windows.h>

namespace trevik::platform {

// Windows keeps no wait for a core that a thread could read: nothing is held.
ThreadClock::ThreadClock() = default;
ThreadClock::~ThreadClock() = default;

ThreadTimes ThreadClock::Now() const {
  ThreadTimes times;
  FILETIME created{}, exited{}, kernel{}, user{};
  // swallowed: times that cannot be read count as none, which only makes the
  // thread look as if it waited.
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return times;
  const auto ticks = [](const FILETIME& f) {
    return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  };
  times.running = (ticks(kernel) + ticks(user)) * 100;  // in units of 100 ns
  return times;
}

} // namespace trevik::platform
