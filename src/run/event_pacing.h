// How a front end paces its turns for events during a run: a gate by time, and the status line kept until the next turn.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coarse_clock.h"

#include "run/run_view.h"

namespace trevik::run {

/// When a gate is first due: once its interval has passed since it was made,
/// or at its first call.
enum class FirstPump { AfterInterval, AtOnce };

/// The gate of a front end's event pump inside a run (a window's event
/// queue, the command line's progress line): a call costs a clock read, and
/// the pump runs only when `interval` has passed since the last one, so that
/// a pump per directory entry does not cost a run its speed. The clock is the coarse one: asked once per entry of a walk and
/// per line written, a precise reading cost a tenth of a run; steps of a few
/// milliseconds do not matter to the gate.
class PumpGate {
public:
  explicit PumpGate(std::chrono::milliseconds interval, FirstPump first = FirstPump::AfterInterval)
      : interval_(interval), last_(platform::CoarseClock::now()), due_(first == FirstPump::AtOnce) {}

  /// True when the interval has passed since the last Pumped() (or since
  /// the gate was made), or before the first Pumped() of a gate due at once.
  bool Due() const { return due_ || platform::CoarseClock::now() - last_ >= interval_; }
  /// Starts the interval again, after a pump.
  void Pumped() {
    last_ = platform::CoarseClock::now();
    due_ = false;
  }

private:
  std::chrono::milliseconds interval_;
  platform::CoarseClock::time_point last_;
  bool due_;
};

/// The status line as the run sets it: stored at once, and given to the
/// front end to paint at its next turn, at most once per turn however often
/// the run set it in between.
class PendingStatus {
public:
  /// Stores `names` (in the names' form) followed by `words` (UTF-8); both
  /// empty clear the line.
  void Set(std::string_view names, std::string_view words);
  /// The text to paint, in `form` (a window's display, a terminal's names'
  /// form), when it was set since the last Take(); nothing otherwise.
  std::optional<std::string> Take(TextForm form);

private:
  std::string names_;
  std::string words_;
  bool dirty_ = false;
};

} // namespace trevik::run
