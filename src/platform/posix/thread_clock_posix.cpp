// The calling thread's times: its CPU-time clock, and the scheduler's account in /proc of its waits for a core.
#include "platform/thread_clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace trevik::platform {

// Opened once: finding the file in /proc costs several times its reading.
// swallowed: without it, no wait for a core is known, and Now() counts none.
ThreadClock::ThreadClock() : account_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

ThreadClock::~ThreadClock() {
  // swallowed: closing a file only read cannot lose anything.
  if (account_ >= 0) ::close(account_);
}

ThreadTimes ThreadClock::Now() const {
  ThreadTimes times;
  // The CPU-time clock counts up to now; the scheduler's own sum of running
  // time moves only when the thread leaves its core or at a tick, so a short
  // stretch would seem to have run not at all.
  timespec t{};
  // swallowed: a thread clock that cannot be read counts as no time, which
  // only makes the thread look as if it waited.
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    times.running = static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
  if (account_ < 0) return times;
  // "running waiting timeslices", in nanoseconds, where the kernel keeps
  // scheduler statistics; the wait for a core is counted when the thread
  // gets one, which is when it matters here. Each read from the start gives
  // the account as it is now.
  char text[96];
  const ssize_t n = ::pread(account_, text, sizeof text - 1, 0);
  unsigned long long running = 0, waiting = 0;
  if (n > 0) {
    text[n] = '\0';
    if (std::sscanf(text, "%llu %llu", &running, &waiting) == 2) times.waitingForCore = waiting;
  }
  return times;
}

} // namespace trevik::platform
