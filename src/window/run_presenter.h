// What both windows do with a run: the Start and Exit/Cancel commands, the closing, and the run's view, without a toolkit.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/collation.h"
#include "run/event_pacing.h"
#include "run/run_controller.h"
#include "run/run_stop.h"
#include "run/run_view.h"
#include "window/form_inputs.h"

namespace trevik::window {

/// What a toolkit's window draws of a run, and the few things only the
/// toolkit can do. The presenter decides every one of them; the window only
/// carries it out.
class RunDisplay {
public:
  virtual ~RunDisplay() = default;
  /// Shows `caption` (words, UTF-8) on comEnd.
  virtual void ShowEndCaption(std::string_view caption) = 0;
  /// Shows `text` (UTF-8, for display) on the status line lblStatus.
  virtual void ShowStatus(std::string_view text) = 0;
  /// Sets the window's mouse pointer.
  virtual void ShowPointer(run::Pointer pointer) = 0;
  /// Shows a modal message box with `text` (UTF-8), one OK button, no icon
  /// and the title "Trevik", and returns once the user has closed it.
  virtual void ShowMessageBox(std::string_view text) = 0;
  /// Handles the toolkit's pending events, then returns.
  virtual void PumpEvents() = 0;
  /// The window goes and the program ends.
  virtual void CloseProgram() = 0;
};

/// The run's side of a window, written once for every toolkit: it owns the
/// run controller and is the run's view. The toolkit's window turns the
/// clicks on comStart and comEnd and its closing into the calls below, and
/// draws what the presenter gives its RunDisplay. It decides on whether a run
/// goes and whether its stop was requested, never on a caption; in a turn
/// for events it only requests a stop, which the run notices at its next
/// test. The status line is painted at the run's turns for events (at most
/// one pump per `pumpInterval`), before a message and at the program's end.
class RunPresenter final : public run::RunView {
public:
  /// `fields`: the form's fields, which each Start makes its request of and
  /// the run reads late.
  RunPresenter(FormFields& fields, RunDisplay& display, std::chrono::milliseconds pumpInterval,
               const platform::CollationLocale& collation = {});

  /// The Click handler of comStart: the whole run, to its end; ignored while
  /// a run goes. Ends the program afterwards when that was asked for during
  /// the run.
  run::RunOutcome StartClicked();
  /// The Click handler of comEnd: idle, the Exit command ends the program at
  /// once; while a run goes, its Cancel command requests the run's stop; a
  /// second press while it stops is the Exit command, carried out once the
  /// run has removed its temporary file.
  void EndClicked();
  /// The window is being closed: true when the program ends now (the window
  /// may close); else the run is stopped first, and the program ends once it
  /// has unwound.
  [[nodiscard]] bool CloseRequested();
  /// Paints the status line as the run last set it, if it changed.
  void FlushStatus();

  /// Whether a run goes.
  bool Running() const { return stop_.Running(); }
  /// True once the program has been ended.
  bool Ended() const { return ended_; }
  run::RunController& Controller() { return controller_; }

  // run::RunView
  void SetEndCaption(std::string_view caption) override { display_.ShowEndCaption(caption); }
  void SetStatus(std::string_view names, std::string_view words) override { status_.Set(names, words); }
  void SetPointer(run::Pointer pointer) override { display_.ShowPointer(pointer); }
  void ShowMessage(const run::Message& message) override;
  void ProcessEvents() override;
  // "中止" is pressed as often while the run waits on the file system.
  void ProcessEventsWhileWaiting() override { ProcessEvents(); }
  void EndProgram() override;

private:
  RunDisplay& display_;
  FormInputs inputs_;
  run::RunController controller_;
  run::RunStop stop_;
  run::PendingStatus status_;
  run::PumpGate pumpGate_;
  bool ended_ = false;
};

} // namespace trevik::window
