// The calling thread's times from the scheduler's account in /proc, or its CPU-time clock.
#include "platform/thread_clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace trevik::platform {

ThreadTimes CurrentThreadTimes() {
  ThreadTimes times;
  // "running waiting timeslices", in nanoseconds, where the kernel keeps
  // scheduler statistics.
  const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[96];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long running = 0, waiting = 0;
    if (n > 0) {
      text[n] = '\0';
      if (std::sscanf(text, "%llu %llu", &running, &waiting) == 2) {
        times.running = running;
        times.waitingForCore = waiting;
        return times;
      }
    }
  }
  timespec t{};
  // swallowed: a thread clock that cannot be read counts as no time, which
  // only makes the thread look as if it waited.
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return times;
  times.running = static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
  return times;
}

} // namespace trevik::platform
