// The tests' double of the window.
#include "support/window/fake_window.h"

#include "window/form.h"

namespace trevik::test {

using window::CheckBox;
using window::TextBox;

FakeWindow::FakeWindow() {
  // As the real windows build theirs: from the form.
  for (TextBox box : window::kTextBoxes) texts[box] = std::string(window::Control(window::ControlOf(box)).text);
  for (CheckBox box : window::kCheckBoxes) values[box] = window::Control(window::ControlOf(box)).value;
  endCaption = std::string(window::Control(window::ControlId::comEnd).caption);
}

void FakeWindow::SetValue(CheckBox box, window::CheckState value) {
  values[box] = value;
  journal.push_back("value " + std::to_string(static_cast<int>(box)) + "=" + std::to_string(static_cast<int>(value)));
}

void FakeWindow::SetEndCaption(std::string_view caption) {
  endCaption = std::string(caption);
  captionLog.push_back(endCaption);
  journal.push_back("caption " + endCaption);
}

void FakeWindow::SetStatus(std::string_view names, std::string_view words) {
  status = std::string(names) + std::string(words);
  statusNames.emplace_back(names);
  statusLog.push_back(status);
  journal.push_back("status " + status);
  if (onStatus) onStatus();
}

void FakeWindow::SetPointer(run::Pointer p) {
  pointer = p;
  pointerLog.push_back(p);
  journal.push_back(p == run::Pointer::Busy ? "pointer busy" : "pointer default");
}

void FakeWindow::ShowMessage(const run::Message& message) {
  messages.push_back(run::BoxText(message, run::TextForm::Names));
  messageKinds.push_back(message.kind);
  messageLog.push_back(message);
  journal.push_back("message " + messages.back());
}

void FakeWindow::ProcessEvents() {
  ++eventCalls;
  if (auto it = actions.find(eventCalls); it != actions.end()) {
    auto action = std::move(it->second);
    actions.erase(it);
    action();
  }
  if (onEveryEvent) onEveryEvent();
}

void FakeWindow::ProcessEventsWhileWaiting() {
  ++waitingCalls;
  if (onWaiting) onWaiting();
}

void FakeWindow::EndProgram() {
  ++endProgramCalls;
  journal.push_back("end program");
}

void FakeWindow::FolderUnreadable(std::string_view path, std::string_view reason) {
  journal.push_back("unreadable " + std::string(path) + ": " + std::string(reason));
}

} // namespace trevik::test
