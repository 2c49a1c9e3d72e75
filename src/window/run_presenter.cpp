// What both windows do with a run: the Start and Exit/Cancel commands, the closing, and the run's view, without a toolkit.
#include "window/run_presenter.h"

#include <optional>
#include <string>

namespace trevik::window {

RunPresenter::RunPresenter(FormFields& fields, RunDisplay& display, std::chrono::milliseconds pumpInterval,
                           const platform::CollationLocale& collation)
    : display_(display), inputs_(fields), controller_(*this, collation), pumpGate_(pumpInterval) {}

run::RunOutcome RunPresenter::StartClicked() {
  // A Start inside a running one: the field checks of the run would be the
  // second run's, with the first's list half made.
  if (stop_.Running()) return run::RunOutcome::Ignored;
  const run::RunOutcome outcome = controller_.Start(inputs_.Request(), &inputs_, stop_.Starting());
  if (stop_.Ended()) EndProgram();
  FlushStatus();
  return outcome;
}

void RunPresenter::EndClicked() {
  if (stop_.ExitOrCancel() == run::EndPress::EndProgram) EndProgram();
  FlushStatus();
}

bool RunPresenter::CloseRequested() {
  if (ended_) return true;
  if (!stop_.EndNowOrAfterRun()) return false;
  EndProgram();
  return true;
}

void RunPresenter::FlushStatus() {
  if (const std::optional<std::string> text = status_.Take(run::TextForm::Display)) display_.ShowStatus(*text);
}

void RunPresenter::ShowMessage(const run::Message& message) {
  FlushStatus();
  display_.ShowMessageBox(run::BoxText(message, run::TextForm::Display));
}

void RunPresenter::ProcessEvents() {
  if (!pumpGate_.Due()) return;
  FlushStatus();
  display_.PumpEvents();
  pumpGate_.Pumped();
}

void RunPresenter::EndProgram() {
  ended_ = true;
  FlushStatus();
  display_.CloseProgram();
}

} // namespace trevik::window
