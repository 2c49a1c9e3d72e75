// The stop of each run a front end starts, and what its Exit/Cancel command and its closing do.
#include "run/run_stop.h"

namespace trevik::run {

std::stop_token RunStop::Starting() {
  source_ = std::stop_source();
  running_ = true;
  endAfterRun_ = false;
  return source_.get_token();
}

bool RunStop::Ended() {
  running_ = false;
  const bool end = endAfterRun_;
  endAfterRun_ = false;
  return end;
}

EndPress RunStop::ExitOrCancel() {
  if (!running_) return EndPress::EndProgram;
  // A stopping run already reads "終了": the press is the Exit command, which
  // waits for the run to remove its temporary file.
  if (source_.stop_requested()) {
    endAfterRun_ = true;
    return EndPress::EndAfterRun;
  }
  source_.request_stop();
  return EndPress::StopRun;
}

bool RunStop::EndNowOrAfterRun() {
  if (!running_) return true;
  endAfterRun_ = true;
  source_.request_stop();
  return false;
}

void RunStop::Stop() {
  if (running_) source_.request_stop();
}

} // namespace trevik::run
