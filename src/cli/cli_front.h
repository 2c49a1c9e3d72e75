// trevik-list's side of a run: its inputs from the arguments, its view on stderr.
#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "listing/string_list.h"
#include "output/stdout_list.h"
#include "platform/terminal.h"
#include "run/event_pacing.h"
#include "run/run_controller.h"
#include "run/run_request.h"
#include "run/run_view.h"

namespace trevik::cli {

/// How many names with a line break trevik-list names one by one.
inline constexpr std::size_t kLineBreaksNamed = run::kNamedLineBreaks;

/// Whether the progress line is drawn.
enum class Progress { Hidden, Shown };

/// The command line's inputs and view of a run. The inputs are what the
/// arguments say, their bytes unconverted, and never change during the run.
/// The status line becomes a progress line on stderr, redrawn in place at
/// most ten times a second; messages go to stderr. Names reach the terminal
/// in their own bytes (the terminal shares the locale) but quoted, so that
/// none can act on the terminal; the system's words go in the terminal's
/// code page. The interrupt key, SIGTERM and SIGHUP are the Cancel command.
///
/// trevik-list drives the very same RunController as the windows do, rather
/// than a listing loop of its own: the field checks, the order of the
/// outputs, the cancel points and the files written are then one code path,
/// and the front ends cannot drift apart.
class CliFront final : public run::RunView {
public:
  /// `completion`: whether the completion message is shown.
  CliFront(const CliOptions& options, Progress progress, bool completion, const Messages& messages);

  /// The run's stop, which the interrupt key, SIGTERM and SIGHUP request.
  std::stop_token Stop() const { return stop_.get_token(); }

  /// The run that the arguments ask for, its list given out through
  /// `stdoutList` when there is one.
  run::RunRequest Request(output::StdoutList* stdoutList) const;

  // run::RunView. The program ends when the run returns: EndProgram() has
  // nothing to do then.
  void SetStatus(std::string_view names, std::string_view words) override;
  void SetSortProgress(unsigned percent) override;
  void ShowMessage(const run::Message& message) override;
  void ProcessEvents() override;
  // An interrupt is taken as often while the run waits on the file system.
  void ProcessEventsWhileWaiting() override { ProcessEvents(); }
  // Named on stderr as it is met.
  void FolderUnreadable(std::string_view path, std::string_view reason) override;
  void EndProgram() override {}

  /// The first interrupt that reached the Cancel command; None before one.
  platform::Interrupt CancelledBy() const { return interrupt_; }
  /// Writes one line of the program's own (prefixed by the program's name) to
  /// stderr, as the bytes it is: the caller quotes every name in it.
  void Report(std::string_view line);
  /// Names on stderr each folder of `unreadable` (the run's, in walk order)
  /// that is not named yet.
  void ReportUnreadableFolders(const std::vector<listing::UnreadableFolder>& unreadable);
  /// Names on stderr, quoted, each entry of `entries` that holds a CR or LF
  /// and so reads as several lines of a plain list, the first
  /// kLineBreaksNamed of them and then "... and N more" for the rest, then how
  /// many there were; says nothing when there were none or no plain list was
  /// written (`files`: the lists the run wrote).
  /// `found`: those entries, as the run found them (run::RunController::NamesWithLineBreaks()).
  void ReportLineBreaks(const listing::EntriesFound& found, const run::ListFiles& files);
  /// Names on stderr, quoted, the first of the names that the lists hold
  /// with "?", then how many there were in all; nothing when there were none.
  /// Those of the files (`names`, in the system code page) where files were
  /// written; those of the list on standard output where it was converted
  /// into a code page of its own.
  void ReportReplacedNames(const run::ReplacedNames& names);
  /// Names on stderr, in one line, the files the run wrote and that '-o -'
  /// gives the list on standard output instead.
  void ReportWhereTheListWent(const run::ListFiles& files);
  /// Set when the run gives its list out on standard output through `list`,
  /// so that a failure of it is said in the command line's words.
  void SetStdoutList(const output::StdoutList* list) { stdoutList_ = list; }

  /// The engine of the run, whose count of the folders left out for their
  /// dot the completion message gives.
  void Watch(const listing::ListingEngine& engine) { engine_ = &engine; }

private:
  void ReportReplaced(const std::string& codePage, std::size_t count, const std::vector<std::string>& first);
  void DrawProgress(const std::string& line);
  void ClearProgress();

  CliOptions options_;
  bool completion_;
  bool linesOnStdout_;  // the list on standard output, in lines
  const Messages& messages_;
  const output::StdoutList* stdoutList_ = nullptr;
  const listing::ListingEngine* engine_ = nullptr;
  Progress progress_;
  bool lineShown_ = false;
  run::PendingStatus status_;
  run::PumpGate redraw_;
  std::stop_source stop_;
  std::size_t reportedUnreadable_ = 0;
  platform::Interrupt interrupt_ = platform::Interrupt::None;
};

} // namespace trevik::cli
