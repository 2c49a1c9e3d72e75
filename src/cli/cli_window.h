// The window operations of the command line: fields filled from flags, messages on stderr.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "output/stdout_list.h"
#include "platform/coarse_clock.h"
#include "listing/sort_box.h"
#include "platform/terminal.h"
#include "window/run_controller.h"
#include "window/window_ops.h"

namespace trevik::cli {

/// What trevik-list says when memory runs out before a run begins.
inline constexpr const char* kOutOfMemoryWhileStarting = "trevik-list: out of memory while starting\n";

/// How many names with a line break trevik-list names one by one.
inline constexpr std::size_t kLineBreaksNamed = 100;

/// Whether the progress line is drawn.
enum class Progress { Hidden, Shown };

/// A window without a screen. Its fields hold what the flags say, the bytes
/// of the arguments unconverted; the status line becomes a progress line on
/// stderr, redrawn in place at most ten times a second; messages go to
/// stderr. Names reach the terminal in their own bytes (the terminal shares
/// the locale) but quoted, so that none can act on the terminal; the
/// system's words go in the terminal's code page. The interrupt key, SIGTERM
/// and SIGHUP are the Cancel command.
///
/// trevik-list drives the very same RunController as the window does, through
/// these window operations, rather than a listing loop of its own: the field
/// checks, the order of the outputs, the cancel points and the files written
/// are then one code path, and the two front ends cannot drift apart.
class CliWindow : public window::WindowOps {
public:
  /// `completion`: whether the completion message is shown.
  CliWindow(const CliOptions& options, Progress progress, bool completion, const Messages& messages);

  /// The controller whose Cancel command the interrupt key gives.
  void Attach(window::RunController& controller) { controller_ = &controller; }

  std::string Text(window::TextBox box) override { return texts_[box]; }
  window::CheckState Value(window::CheckBox box) override { return values_[box]; }
  void SetValue(window::CheckBox box, window::CheckState value) override { values_[box] = value; }
  void SetEndCaption(std::string_view) override {}
  void SetStatus(std::string_view names, std::string_view words) override;
  void SetPointer(window::Pointer) override {}
  void ShowMessage(const window::Message& message) override;
  void ProcessEvents() override;
  void EndProgram() override { endRequested_ = true; }
  listing::SortBox& SortBox() override { return sortBox_; }

  bool EndRequested() const { return endRequested_; }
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
  void ReportReplacedNames(const window::ReplacedNames& names);
  /// Set when the run gives its list out on standard output through `list`,
  /// so that a failure of it is said in the command line's words.
  void SetStdoutList(const output::StdoutList* list) { stdoutList_ = list; }

private:
  void DrawProgress();
  void ClearProgress();

  std::map<window::TextBox, std::string> texts_;
  std::map<window::CheckBox, window::CheckState> values_;
  std::string statusNames_;
  std::string statusWords_;
  bool quiet_;
  bool completion_;
  bool linesOnStdout_ = false;  // the list on standard output, in lines
  const Messages& messages_;
  const output::StdoutList* stdoutList_ = nullptr;
  Progress progress_;
  bool lineShown_ = false;
  bool statusDirty_ = false;
  platform::CoarseClock::time_point lastDraw_{};
  listing::SortBox sortBox_;
  window::RunController* controller_ = nullptr;
  bool endRequested_ = false;
  std::size_t reportedUnreadable_ = 0;
  platform::Interrupt interrupt_ = platform::Interrupt::None;
};

/// Runs trevik-list with the arguments after the program's name and returns
/// its exit status.
int RunTrevikList(const std::vector<std::string>& args);

} // namespace trevik::cli
