// The coarse steady clock on Windows: the system's tick count.
#include "platform/coarse_clock.h"

#include <windows.h>

namespace trevik::platform {

CoarseClock::time_point CoarseClock::now() noexcept {
  return time_point(std::chrono::milliseconds(::GetTickCount64()));
}

} // namespace trevik::platform
