// What both windows do with a run: the Start and Exit/Cancel commands and the window's closing, without a toolkit.
#include "window/run_presenter.h"

namespace trevik::window {

run::RunOutcome RunPresenter::StartClicked() {
  // A Start inside a running one: the field checks of the run would be the
  // second run's, with the first's list half made.
  if (stop_.Running()) return run::RunOutcome::Ignored;
  const run::RunOutcome outcome = controller_.Start(inputs_.Request(), &inputs_, stop_.Starting());
  if (stop_.Ended()) view_.EndProgram();
  return outcome;
}

void RunPresenter::EndClicked() {
  if (stop_.ExitOrCancel() == run::EndPress::EndProgram) view_.EndProgram();
}

bool RunPresenter::CloseRequested() {
  if (!stop_.EndNowOrAfterRun()) return false;
  view_.EndProgram();
  return true;
}

} // namespace trevik::window
