// The coarse steady clock on POSIX: the kernel's coarse monotonic time where there is one.
#include "platform/coarse_clock.h"

#include <time.h>

namespace trevik::platform {

CoarseClock::time_point CoarseClock::now() noexcept {
#if defined(CLOCK_MONOTONIC_COARSE)
  constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;
#else
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
  timespec ts{};
  // swallowed: a monotonic clock that the system has cannot fail to be read.
  ::clock_gettime(kClock, &ts);
  return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

} // namespace trevik::platform
