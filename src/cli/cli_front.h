// trevik-list's side of a run: its inputs from the arguments, its view on stderr.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "listing/string_list.h"
#include "output/stdout_list.h"
#include "platform/terminal.h"
#include "run/event_pacing.h"
#include "run/run_controller.h"
#include "run/run_inputs.h"
#include "run/run_view.h"

namespace trevik::cli {

/// How many names with a line break trevik-list names one by one.
inline constexpr std::size_t kLineBreaksNamed = 100;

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
class CliFront final : public run::RunInputs, public run::RunView {
public:
  /// `completion`: whether the completion message is shown.
  CliFront(const CliOptions& options, Progress progress, bool completion, const Messages& messages);

  /// The controller whose Cancel command the interrupt key gives.
  void Attach(run::RunController& controller) { controller_ = &controller; }

  // run::RunInputs
  std::string Target() override { return options_.targets.front(); }
  std::string BasePath() override { return options_.base; }
  std::string Pattern() override { return options_.patterns.front(); }
  std::string Prefix() override { return options_.prefix; }
  std::string Replacement() override { return options_.replacement.value_or(""); }
  bool Subfolders() override { return options_.subfolders; }
  bool RelativeNames() override { return options_.relative; }
  bool SortList() override { return options_.sort; }
  bool FoldersOnly() override { return options_.foldersOnly; }
  bool ReplacesSeparator() override { return options_.replacement.has_value(); }
  bool Writes(run::ListFile file) override;
  void ChooseToWrite(run::ListFile file) override;

  // run::RunView. The program ends when the run returns: EndProgram() has
  // nothing to do then.
  void SetStatus(std::string_view names, std::string_view words) override;
  void ShowMessage(const run::Message& message) override;
  void ProcessEvents() override;
  // An interrupt is taken as often while the run waits on the file system.
  void ProcessEventsWhileWaiting() override { ProcessEvents(); }
  void EndProgram() override {}

  /// The first interrupt that reached the Cancel command; None before one.
  platform::Interrupt CancelledBy() const { return interrupt_; }
  /// Writes one line of the program's own (prefixed by the program's name) to
  /// stderr, as the bytes it is: the caller quotes every name in it.
  void Report(std::string_view line);
  /// Names on stderr each folder the run could not read that is not named yet.
  void ReportUnreadableFolders();
  /// Names on stderr, quoted, each entry of `entries` that holds a CR or LF
  /// and so reads as several lines of a plain list, the first
  /// kLineBreaksNamed of them and then "... and N more" for the rest, then how
  /// many there were; says nothing when there were none or no plain list was
  /// written.
  void ReportLineBreaks(const listing::StringList& entries);
  /// Names on stderr, quoted, the first of the names that the lists hold
  /// with "?", then how many there were in all; nothing when there were none.
  void ReportReplacedNames(const run::ReplacedNames& names);
  /// Names on stderr, in one line, the files the run wrote and that '-o -'
  /// gives the list on standard output instead.
  void ReportWhereTheListWent();
  /// Set when the run gives its list out on standard output through `list`,
  /// so that a failure of it is said in the command line's words.
  void SetStdoutList(const output::StdoutList* list) { stdoutList_ = list; }

private:
  void DrawProgress(const std::string& line);
  void ClearProgress();

  CliOptions options_;
  bool completion_;
  bool linesOnStdout_;  // the list on standard output, in lines
  const Messages& messages_;
  const output::StdoutList* stdoutList_ = nullptr;
  Progress progress_;
  bool lineShown_ = false;
  run::PendingStatus status_;
  run::PumpGate redraw_;
  run::RunController* controller_ = nullptr;
  std::size_t reportedUnreadable_ = 0;
  platform::Interrupt interrupt_ = platform::Interrupt::None;
};

} // namespace trevik::cli
