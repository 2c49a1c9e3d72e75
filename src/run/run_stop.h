// The stop of each run a front end starts, and what its Exit/Cancel command and its closing do.
#pragma once

#include <stop_token>

namespace trevik::run {

/// What the Exit/Cancel command came to.
enum class EndPress {
  EndProgram,   ///< no run goes: the program ends now
  StopRun,      ///< the running run's stop was requested
  EndAfterRun,  ///< the run is stopping already: the program ends once it has unwound
};

/// A front end's side of the stop of its runs, decided on whether a run goes
/// and whether its stop was requested, never on a caption. The front end
/// holds it, gives each run the token of Starting() and, in its turns for
/// events, only requests: nothing here calls into the run, which notices the
/// stop at its next test. A stop is never taken back; each run has its own.
class RunStop {
public:
  /// A run is about to start: a stop of its own that has not been requested.
  [[nodiscard]] std::stop_token Starting();
  /// The run has returned. True when the end of the program was asked for
  /// while it went, which the front end then carries out.
  [[nodiscard]] bool Ended();

  /// The Exit/Cancel command.
  [[nodiscard]] EndPress ExitOrCancel();
  /// The program is to end as soon as it can (the window is closed): true
  /// when it may end now; else the run is stopped and Ended() says so once
  /// it has unwound and removed its temporary file.
  [[nodiscard]] bool EndNowOrAfterRun();
  /// Requests the running run's stop; nothing when none goes.
  void Stop();

  /// Whether a run goes (from Starting() to Ended()).
  bool Running() const { return running_; }
  /// Whether the running run's stop has been requested.
  bool Stopping() const { return running_ && source_.stop_requested(); }

private:
  std::stop_source source_;
  bool running_ = false;
  bool endAfterRun_ = false;
};

} // namespace trevik::run
