// A steady clock that is cheap to read, for gates of tens of milliseconds that are asked millions of times.
#pragma once

#include <chrono>

namespace trevik::platform {

/// A steady clock whose reading costs a few nanoseconds where the system
/// keeps a coarse time (Linux: CLOCK_MONOTONIC_COARSE; Windows: the tick
/// count), at the price of steps of a few milliseconds: a reading is never
/// more than kStep behind the time at which it is taken, so the time between
/// two readings is that between the moments they were taken to within kStep.
/// It never goes back. Meets the standard's Clock requirements, so it works
/// with std::chrono durations.
struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;
  /// The longest a reading lags: a tick of the system's timer (1 to 10 ms on
  /// Linux, up to 15.6 ms on Windows), with room to spare.
  static constexpr duration kStep = std::chrono::milliseconds(20);
  /// The time now; never fails.
  static time_point now() noexcept;
};

} // namespace trevik::platform
