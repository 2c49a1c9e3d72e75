// The calling thread's processor time from GetThreadTimes.
#include "platform/thread_clock.h"

#include <windows.h>

namespace trevik::platform {

std::uint64_t ThreadCpuNanoseconds() {
  FILETIME created{}, exited{}, kernel{}, user{};
  // swallowed: times that cannot be read count as none, which only makes the
  // thread look as if it waited.
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& f) {
    return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) * 100;  // in units of 100 ns
}

} // namespace trevik::platform
