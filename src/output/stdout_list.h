// The list on standard output, given out as it is made.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/list_stream.h"
#include "platform/coarse_clock.h"
#include "platform/terminal.h"

namespace trevik::output {

/// A ListStream onto standard output. Lines are gathered and written in
/// blocks of whole lines: when a block is full, and otherwise at the latest a
/// tenth of a second after its first line (so a slow walk still shows its
/// lines as they come), and at Finish(). Whatever ends the run (an interrupt,
/// SIGKILL, a reader that went away, a failure), its reader never receives
/// part of a line: to a pipe each block fits in a write that the pipe takes
/// whole or not at all (a line longer than that goes alone, once the pipe is
/// drained: see platform::WriteStdoutBytes()); elsewhere a block begun is
/// finished. The first failure ends it; ReaderGone() tells a pipe whose
/// reader went away (`| head`) from any other failure.
class StdoutList : public ListStream {
public:
  explicit StdoutList(LineEnd end) : end_(end) {}

  void Begin(const LineTexts& texts) override;
  [[nodiscard]] bool Take(const listing::StringList& entries, std::size_t from, std::size_t to) override;
  [[nodiscard]] bool Finish() override;
  const std::string& Error() const override { return error_; }

  /// True when the failure was a reader that went away.
  bool ReaderGone() const { return result_ == platform::StdoutWrite::ReaderGone; }
  /// True when the failure was an interrupt that came while standard output
  /// took nothing: the run is being cancelled, not failing.
  bool Interrupted() const { return result_ == platform::StdoutWrite::Interrupted; }
  /// True when anything has failed.
  bool Failed() const { return result_ != platform::StdoutWrite::Written; }

private:
  bool WriteBlock(std::string_view block);
  bool WriteHeld();

  LineEnd end_;
  std::size_t allOrNothing_ = 0;  // of the standard output at Begin()
  std::size_t blockBytes_ = 0;
  std::unique_ptr<PlainLines> lines_;
  std::string held_;
  platform::CoarseClock::time_point firstHeld_{};
  platform::StdoutWrite result_ = platform::StdoutWrite::Written;
  std::string error_;
};

} // namespace trevik::output
