// The tests' double of a run's view.
#include "support/run/fake_run_view.h"

#include "run/words.h"

namespace trevik::test {

// Set in the initializer rather than through SetEndCaption(), so captionLog and journal start
// empty and hold only what the run itself set.
FakeRunView::FakeRunView() : endCaption(run::kCaptionExit) {}

void FakeRunView::SetEndCaption(std::string_view caption) {
  endCaption = std::string(caption);
  captionLog.push_back(endCaption);
  journal.push_back("caption " + endCaption);
}

void FakeRunView::SetStatus(std::string_view names, std::string_view words) {
  // Joined with no separator: "a.txt" and " read" give "a.txt read", journaled as "status a.txt
  // read".
  status = std::string(names) + std::string(words);
  statusNames.emplace_back(names);
  statusLog.push_back(status);
  journal.push_back("status " + status);
  if (onStatus) onStatus();
}

void FakeRunView::SetPointer(run::Pointer p) {
  pointer = p;
  pointerLog.push_back(p);
  journal.push_back(p == run::Pointer::Busy ? "pointer busy" : "pointer default");
}

void FakeRunView::ShowMessage(const run::Message& message) {
  messages.push_back(run::BoxText(message, run::TextForm::Names));
  messageKinds.push_back(message.kind);
  messageLog.push_back(message);
  journal.push_back("message " + messages.back());
}

void FakeRunView::ProcessEvents() {
  ++eventCalls;
  if (auto it = actions.find(eventCalls); it != actions.end()) {
    // Moved out and erased before it runs, so the action may itself call At() or ProcessEvents()
    // without disturbing this entry, and it runs once. An action set for a count already reached
    // stays in the map unrun.
    auto action = std::move(it->second);
    actions.erase(it);
    action();
  }
  if (onEveryEvent) onEveryEvent();
}

void FakeRunView::ProcessEventsWhileWaiting() {
  ++waitingCalls;
  if (onWaiting) onWaiting();
}

void FakeRunView::EndProgram() {
  ++endProgramCalls;
  journal.push_back("end program");
}

void FakeRunView::FolderUnreadable(std::string_view path, std::string_view reason) {
  // The journal alone records this: "/a" and "denied" become "unreadable /a: denied".
  journal.push_back("unreadable " + std::string(path) + ": " + std::string(reason));
}

} // namespace trevik::test
