// What both windows do with a run: the Start and Exit/Cancel commands and the window's closing, without a toolkit.
#pragma once

#include "run/run_controller.h"
#include "run/run_stop.h"
#include "run/run_view.h"
#include "window/form_inputs.h"

namespace trevik::window {

/// The run's side of a window, written once for every toolkit: the toolkit's
/// window turns the clicks on comStart and comEnd and its closing into these
/// calls, and shows what the run gives its view. It decides on whether a run
/// goes and whether its stop was requested, never on a caption; in a turn
/// for events it only requests a stop, which the run notices at its next
/// test.
class RunPresenter {
public:
  /// `inputs`: the form's fields, which each Start makes its request of and
  /// the run reads late; `view`: where the program is ended.
  RunPresenter(run::RunController& controller, FormInputs& inputs, run::RunView& view)
      : controller_(controller), inputs_(inputs), view_(view) {}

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

  /// Whether a run goes.
  bool Running() const { return stop_.Running(); }

private:
  run::RunController& controller_;
  FormInputs& inputs_;
  run::RunView& view_;
  run::RunStop stop_;
};

} // namespace trevik::window
