// The list on standard output, given out as it is made.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/list_stream.h"
#include "platform/coarse_clock.h"
#include "platform/code_page.h"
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
  /// `codePage` (platform::StdoutListCodePage()): the lines are converted
  /// into it, a character it cannot hold written as "?", and written as they
  /// are then; empty, they go out as the names are.
  explicit StdoutList(LineEnd end, std::string codePage = {});
  ~StdoutList() override;

  void Begin(const LineTexts& texts, std::stop_token stop) override;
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

  /// The code page the lines go out in; empty when they go out as they are.
  const std::string& CodePage() const { return codePage_; }
  /// How many entries were given out with "?" for characters the code page
  /// cannot hold, each counted once.
  std::size_t ReplacedCount() const { return replacedCount_; }
  /// The first of them (at most `kNamedMost`), as the list holds them.
  const std::vector<std::string>& FirstReplaced() const { return firstReplaced_; }
  static constexpr std::size_t kNamedMost = 10;

private:
  bool WriteBlock(std::string_view block);
  bool WriteHeld();

  LineEnd end_;
  std::stop_token stop_;
  std::string codePage_;
  std::unique_ptr<platform::CodePageEncoder> encoder_;
  std::string line_;
  std::string joined_;
  std::size_t replacedCount_ = 0;
  std::vector<std::string> firstReplaced_;
  std::size_t allOrNothing_ = 0;  // of the standard output at Begin()
  std::size_t blockBytes_ = 0;
  std::unique_ptr<PlainLines> lines_;
  std::string held_;
  platform::CoarseClock::time_point firstHeld_{};
  platform::StdoutWrite result_ = platform::StdoutWrite::Written;
  std::string error_;
};

} // namespace trevik::output
