// The calling thread's processor time from its CPU-time clock.
#include "platform/thread_clock.h"

#include <ctime>

namespace trevik::platform {

std::uint64_t ThreadCpuNanoseconds() {
  timespec t{};
  // swallowed: a thread clock that cannot be read counts as no time, which
  // only makes the thread look as if it waited.
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

} // namespace trevik::platform
