// How a window paces its turns for events during a run: a gate by time, and the status line kept until the next turn.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coarse_clock.h"

namespace trevik::window {

/// The gate of a window's event pump inside a run: a call costs a clock
/// read, and the queue is pumped only when `interval` has passed since the
/// last pump, so that a pump per directory entry does not cost a run its
/// speed. The clock is the coarse one: asked once per entry of a walk and
/// per line written, a precise reading cost a tenth of a run; steps of a few
/// milliseconds do not matter to the gate.
class PumpGate {
public:
  explicit PumpGate(std::chrono::milliseconds interval) : interval_(interval), last_(platform::CoarseClock::now()) {}

  /// True when the interval has passed since the last Pumped() (or since
  /// the gate was made).
  bool Due() const { return platform::CoarseClock::now() - last_ >= interval_; }
  /// Starts the interval again, after a pump.
  void Pumped() { last_ = platform::CoarseClock::now(); }

private:
  std::chrono::milliseconds interval_;
  platform::CoarseClock::time_point last_;
};

/// The status line as the run sets it: stored at once, and given to the
/// window to paint at its next turn, at most once per turn however often
/// the run set it in between.
class PendingStatus {
public:
  /// Stores `names` (in the names' form) followed by `words` (UTF-8); both
  /// empty clear the line.
  void Set(std::string_view names, std::string_view words);
  /// The text to paint, as UTF-8 for display, when it was set since the last
  /// Take(); nothing otherwise.
  std::optional<std::string> Take();

private:
  std::string names_;
  std::string words_;
  bool dirty_ = false;
};

} // namespace trevik::window
